#pragma once
// The survey file converter's rules without widgets: the dialog's defaults and checks,
// the overwrite questions, and the run over a fresh copy of the template JACIC.mdb
// (reading, then the present, plan and structure outputs), whose rows feed the error list.
#include "pellock/rules/convert/convertoutput.h"
#include "pellock/rules/convert/convertreport.h"

#include <string>

namespace pellock::convert {

// The dialog's fields.
struct ConvertFields {
    std::string lengthFile;     // Text1(0) 縦断成果 ﾌｧｲﾙ
    std::string widthDirectory; // Text1(2) 横断成果 ﾃﾞｨﾚｸﾄﾘ
    std::string river;          // Text1(3) 河川名
    bool tributary = false;     // Option1(1) 支川
    std::string planFile;       // Text1(4)
    std::string presentFile;    // Text1(5)
    std::string structureFile;  // Text1(6)
};

extern const char* const kRiverNote; // "(河川名: は半角英数字19文字以内で指定してください。)"

class JacicConvertRules {
public:
    explicit JacicConvertRules(std::string rootDir);
    JacicConvertRules(const JacicConvertRules&) = delete;
    JacicConvertRules& operator=(const JacicConvertRules&) = delete;

    // The fields' texts when the dialog is first shown.
    ConvertFields Defaults() const;
    // Each showing: new parameters, an empty error list and progress text.
    void Open();
    // "ｺﾝﾊﾞｰﾄ": the checks and questions, then the run; false when a check or a question
    // stopped it before anything was written.
    [[nodiscard]] bool Convert(const ConvertFields& fields);

    // A river name the outputs can carry: 1 to 19 half-width letters, digits or signs,
    // without blanks at either end.
    static bool RiverNameFits(const std::string& name);

    clsJacicConvert parameters;
    ConvertReport report;
    std::string progress; // Label2
    // Called each time the progress text is set, so that the dialog can show it at once.
    std::function<void()> progressChanged;

private:
    void SetProgress(const std::string& text);
    bool Check(const ConvertFields& fields) const;
    void Run(const ConvertFields& fields);
    std::string root_;
};

} // namespace pellock::convert
