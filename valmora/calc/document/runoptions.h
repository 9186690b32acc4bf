#pragma once
// The run options of a case, kept in Result.prm of its case folder: the two switches of
// the non-uniform flow run and the options of the flow-capacity run.
#include <cstdint>
#include <istream>
#include <ostream>
#include <string>

namespace files {
class BatchedFlushes;
}

// What the options ask of the document that owns them.
class CaseOwner {
public:
    virtual ~CaseOwner() = default;
    virtual std::int16_t CaseNumber() const = 0;
    virtual const std::string& RootDir() const = 0;
};

// The options of a non-uniform flow run (不等流).
class clsFutoParam {
public:
    std::int16_t AdjustQuantity = 0;       // flow adjustment: 0 off, 1 on
    std::int16_t PlantDeadAreaEnabled = 1; // dead water below vegetation counted: 1 yes, 0 no
    void SerializeIn(std::istream& in);
    void SerializeOut(std::ostream& out) const;
};

// The flow-capacity options that Result.prm carries.
class clsRyukaUnitParam {
public:
    std::int16_t HyokaTakasa = 0;
    clsFutoParam FutouParam;
    void SerializeIn(std::istream& in);
    void SerializeOut(std::ostream& out) const;
};

// A case's run options, kept in Result.prm.
class clsResult {
public:
    const CaseOwner* Parent = nullptr;
    clsFutoParam FutouParam;
    clsRyukaUnitParam RyukaUnitParam;

    // Five values, one a line; fewer, or one that is not a whole number, throws.
    void SerializeIn(std::istream& in);
    void SerializeOut(std::ostream& out) const;
    // Writes Result.prm of the case; a failure shows "clsResult.SerializeOut2" and keeps
    // the options in memory.
    void SerializeOut2() const { SerializeOut2(Parent->CaseNumber()); }
    // The same into the folder of case caseNo: a save writes the case before it is open.
    void SerializeOut2(std::int16_t caseNo) const;
    // Writes Result.prm of case caseNo, as every case file is written: throws, naming the
    // file and the cause, when it cannot, and the previous file stays. Handed a save's batch,
    // its flush is left to the batch.
    void Write(std::int16_t caseNo) const;
    void Write(std::int16_t caseNo, files::BatchedFlushes& batch) const;

    std::string Path() const;
    std::string PathData7311Dat() const;
    std::string PathData7312Dat() const;
    std::string PathData7313Dat() const;

private:
    std::string inCase(const std::string& name, std::int16_t caseNo) const;
    std::string inCase(const std::string& name) const { return inCase(name, Parent->CaseNumber()); }
};

// The two boxes of both run options dialogs, over a set of flow options: 流量調整 and the
// dead water below plants. Values as the old controls held them: 0 unchecked, 1 checked,
// 2 greyed.
class FlowOptionBoxes {
public:
    int adjustQuantity = 0;
    int ignoreDeadWater = 0;
    bool ignoreDeadWaterEnabled = false;
    bool blnOK = false;

    void Cancel() { blnOK = false; }

protected:
    // `plantZeroExists`: a tributary condition row has 植生 0 (the second box is usable).
    FlowOptionBoxes(const clsFutoParam& shown, bool plantZeroExists);
    // The boxes into `options`.
    void Take(clsFutoParam& options) const;
};

// The flow options dialog's rules: fill from the document, OK writes Result.prm.
class FutouParamDialog : public FlowOptionBoxes {
public:
    FutouParamDialog(clsResult& result, bool plantZeroExists);
    void Ok();

private:
    clsResult& result_;
};

// The flow-capacity options dialog's rules: the level from the capacity options, the two
// boxes from the ordinary flow options; OK stores them in the capacity's own options and
// writes Result.prm.
class RyukaUnitParamDialog : public FlowOptionBoxes {
public:
    RyukaUnitParamDialog(clsResult& result, bool plantZeroExists);

    int optHyoukaTakasa = 0; // -1 when no option is on
    void Ok();

private:
    clsResult& result_;
};
