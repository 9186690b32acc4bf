#pragma once
// The menu commands of the riverbed variation calculation: the condition sets (シミュレーション
// → 計算条件 → 河床変動計算条件), the run and the result lists (under 河床変動計算 and
// 結果出力表示).
#include "valmora/calc/controller/kadocomm.h"
#include "valmora/calc/riverbed/kasen.h"
#include "valmora/calc/riverbed/kasyodialogs.h"

#include <functional>
#include <memory>
#include <string>

class QWidget;

// The dialogs and lists the commands show; tests answer them without windows.
class KasyoDialogs {
public:
    virtual ~KasyoDialogs() = default;
    // fdlgKasyoFile, modal, over rules filled by ShowNew, ShowOpen or ShowSave; true on OK.
    [[nodiscard]] virtual bool File(KasyoFileRules& rules) = 0;
    virtual void Basic(const std::string& caption, clsKasyoCond& set) = 0;
    virtual void Time(const std::string& caption, clsKasyoCond& set) = 0;
    // FormKekkaKasyo, modal, on the word that the set's run ended.
    virtual void ResultList(int kind, clsKasyoCond& set, const runoutcome::Ended& ended) = 0;
};

// The forms themselves over `owner`.
class KasyoForms : public KasyoDialogs {
public:
    explicit KasyoForms(QWidget* owner) : owner_(owner) {}
    [[nodiscard]] bool File(KasyoFileRules& rules) override;
    void Basic(const std::string& caption, clsKasyoCond& set) override;
    void Time(const std::string& caption, clsKasyoCond& set) override;
    void ResultList(int kind, clsKasyoCond& set, const runoutcome::Ended& ended) override;

private:
    QWidget* owner_;
};

class KasyoCommands {
public:
    KasyoCommands(clsKadoComm& comm, ProgramEnv env, KasyoDialogs& dialogs)
        : comm_(comm), env_(std::move(env)), dialogs_(dialogs)
    {
    }

    // Runs a riverbed item as a click does (the run once the controller's SavedForRun lets
    // it); false for any other item.
    [[nodiscard]] bool Run(const std::string& itemId);
    // The list of a kind (1 to 5) of a set, when the set has that result.
    void ShowKasyoList(int kind, clsKasyoCond& set);
    // A set picked by title in the open dialog; null when cancelled.
    std::shared_ptr<clsKasyoCond> PickSet();

private:
    void NewOrOpen(bool open);
    void Save();
    void Delete();
    void Calc();

    clsKadoComm& comm_;
    ProgramEnv env_;
    KasyoDialogs& dialogs_;
};
