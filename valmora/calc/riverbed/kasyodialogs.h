#pragma once
// The rules of the riverbed condition dialogs, without widgets: the set file dialog (new,
// open and save by title over the ZvC folders of a case), the basic settings with the
// grain-size ranges, the range editor and the time settings. Each check shows its warning
// and leaves every value as typed; only a passed OK writes into the set's working copy.
#include "valmora/calc/riverbed/kasen.h"
#include "valmora/calc/riverbed/kasyocond.h"
#include "shared/store/dbaccess.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

// fdlgKasyoFile
class KasyoFileRules {
public:
    enum class Mode { New = 0, Open = 1, Save = 2 };
    struct Row {
        std::string title;
        // What the set's last run did or is doing: ended, stopped, still going, or none to show.
        Module3::RunMark run = Module3::RunMark::None;
    };

    // The sets of the case `caseNo`.
    KasyoFileRules(ProgramEnv env, std::int16_t caseNo);

    // The set the dialog works on and returns: a new empty one for new and open, the
    // document's for save.
    std::shared_ptr<clsKasyoCond> Selected;

    void ShowNew() { Fill(Mode::New); }
    void ShowOpen() { Fill(Mode::Open); }
    // Also puts the title of Selected into the title box.
    void ShowSave();

    // "新規作成", "開く", "保存".
    std::string Caption() const;
    Mode mode() const { return mode_; }
    const std::vector<Row>& Rows() const { return rows_; }
    // A row chosen: its title goes into the title box. -1, the choice undone: a title box that
    // still shows the undone row's title is emptied, so that ＯＫ acts on no set that is not drawn.
    void Click(int row);

    std::string TitleBox;
    // True once OK completed; the dialog then hides.
    bool Ok = false;
    // The OK button; true when the dialog closes.
    [[nodiscard]] bool OK();

private:
    void Fill(Mode mode);
    // The first listed set of that title, or -1.
    int find(const std::string& title) const;
    [[nodiscard]] bool saveNew(const std::string& title);

    ProgramEnv env_;
    std::int16_t caseNo_;
    Mode mode_ = Mode::New;
    int clicked_ = -1;
    std::vector<Row> rows_;
    std::vector<std::shared_ptr<clsKasyoCond>> sets_;
};

// A grain-size range as fdlgRyukeiEdit enters it: 0 <= from < to.
namespace RyukeiEditRules {
// The OK of the range editor: false after the warnings, else the two values.
[[nodiscard]] bool OK(const std::string& fromText, const std::string& toText, float& from, float& to);
} // namespace RyukeiEditRules

// fdlgKasyoBasic
class KasyoBasicRules {
public:
    static constexpr int MaxRanges = 20;
    // The note beside the λ box: the range it takes, which its warning repeats.
    static constexpr const char* RamdaNote = "( 0 < λ ≦ 0.9 ) ";
    struct Range {
        std::string from, to; // as shown in the grid
    };
    // The range editor: edit mode 0 new, 1 edit; true on its OK with the values.
    using RangeEditor = std::function<bool(int editMode, float& from, float& to)>;

    explicit KasyoBasicRules(clsKasyoCond& set);

    int Soryusa = -1;  // list position of the bed-load formula, -1 none
    int Fuyusa = -1;   // list position of the suspended-load formula, -1 none
    int Kugekiritu = 1; // porosity mode, 1 uniform, 2 from the data
    int Kokansoatu = 1; // exchange-layer mode
    std::string Ramda, A;
    std::vector<Range> Ranges;
    // The current grid row, 1 for the first range; 0 none.
    int CurrentRow = 0;
    bool Ok = false;

    static const std::vector<std::string>& SoryusaItems();
    static const std::vector<std::string>& FuyusaItems();

    // 追加(&A), 編集(&E), 削除(&D): each ends with the sort and renumbering.
    void Add(const RangeEditor& editor);
    void Edit(const RangeEditor& editor);
    void Delete();
    // The OK button: the checks, then the set's items; true when the dialog hides.
    [[nodiscard]] bool OK();

private:
    void Load();
    void Sort();

    clsKasyoCond& set_;
};

// fdlgKasyoTime
class KasyoTimeRules {
public:
    explicit KasyoTimeRules(clsKasyoCond& set);

    int TimeStep = 1; // 1 automatic, 2 fixed, 3 the hydrograph's step
    std::string Dt, Nen, Step;
    bool Ok = false;

    [[nodiscard]] bool OK();

private:
    clsKasyoCond& set_;
};
