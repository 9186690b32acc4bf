#pragma once
// The file dialogs of the desktop programs (a file to write, a file to read), a service beside
// the message service so that tests name the file from their script and no test waits on a
// dialog.
#include <string>

namespace msg {

// A file the user is to name for writing.
struct SaveFile {
    std::string title;     // the dialog's caption
    std::string suggested; // the path the dialog starts from
    std::string filter;    // the name filter, as "PDF (*.pdf)"
    // Asks before an existing file is named; off where the caller asks itself later.
    bool confirmReplace = true;
    // Added (as ".<suffix>") to a name typed without one, before the question above, so that
    // it asks about the file that will be written; "" adds nothing.
    std::string defaultSuffix = {};
};

// An existing file the user is to pick for reading.
struct OpenFile {
    std::string title;
    std::string suggested;
    std::string filter;
};

class SaveDialogs {
public:
    virtual ~SaveDialogs() = default;
    // The path named, "" when cancelled.
    virtual std::string saveFile(const SaveFile& request) = 0;
    // The existing file picked, "" when cancelled.
    virtual std::string openFile(const OpenFile& request) = 0;
};

// Installs the dialogs (not owned) and returns the previous ones.
SaveDialogs* installSaveDialogs(SaveDialogs* dialogs);
// The path the user names, with the default suffix where it was typed without one; "" when
// cancelled or when no dialogs are installed (nobody to ask). A named file that exists is
// asked about; "いいえ" opens the dialog again.
std::string saveFileName(const SaveFile& request);
// The file the user picks; "" when cancelled or when no dialogs are installed.
std::string openFileName(const OpenFile& request);

} // namespace msg
