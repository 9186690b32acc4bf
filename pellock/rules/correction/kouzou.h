#pragma once
// Structures corrected by type: the chooser "構造物選択", the four type editors (堰, 橋脚,
// 潜水橋, 落差工: one design, the items differing) and the re-typing of unclassified
// structures "河川構造物（不明）".
#include "pellock/rules/correction/recordeditor.h"
#include "pellock/rules/registration/structure.h"
#include "shared/common/structureitems.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace pellock {

// One item box of a type editor: which item of the one table of structure items it holds
// (its name, column and quantity), its unit and the message for text that is no number.
struct KouzouItem {
    const structureitems::Item& entry;
    const char* label; // the entry's name
    const char* unit;
    std::size_t item;  // 0-based: 項目１ is 0, 項目７ (an integer count) is 6
    const char* message;
};
struct KouzouType {
    int type;
    const char* caption;
    const char* title;
    const char* query;
    const char* emptyDistance; // the message for an empty distance
    std::vector<KouzouItem> items; // in the order of the screen and of the checks
};
// The editor of a type 1 to 4.
const KouzouType& KouzouTypeOf(int type);

// "ＯＫ" of the chooser: the selector's information text for the type, nothing after the
// refusal of the bed sill (5).
std::optional<std::string> KouzouChooserOk(int structureKind);

struct KouzouBoxes {
    std::string distance;
    std::string name;
    std::vector<std::string> items; // as KouzouType::items
};

struct KouzouValues {
    float distance;
    StructureRow row;
};

class KouzouEditor : public KindEditor<KouzouBoxes, KouzouValues> {
public:
    KouzouEditor(PellockState& state, int type, std::string river, std::string mainRiver);

    void Open(float distance) { openAt(distance); }
    const KouzouType& Type() const { return type_; }
    KouzouBoxes Boxes() const;

private:
    std::optional<KouzouValues> checked(KouzouBoxes& boxes, Command command) const override;
    // The same type at the distance: other types may share it.
    bool taken(const KouzouValues& values, std::optional<std::int32_t> except) const override;
    void add(jet::Database& master, std::int32_t id, const KouzouValues& values) override;
    void store(jet::Database& master, std::int32_t id, KouzouValues& values) override;
    // 一括削除 takes the river's structures of this type only.
    std::vector<std::int32_t> riverRecords() const override;

    const KouzouType& type_;
};

// The list "構造物種別" of the re-typing form: 不明, 堰, 橋脚, 落差工, 潜水橋.
int TypeOfListPosition(int position); // 0 for 不明 and anything else
int ListPositionOfType(int type);

class FumeiEditor : public RecordBrowser {
public:
    FumeiEditor(PellockState& state, std::string river);

    void Open(float distance) { openAt(distance); }
    std::string Distance() const;
    std::string Name() const;
    // The list position of the shown structure's type, its new type once re-typed.
    int TypePosition() const;
    // ＯＫ with the list position chosen; true when the structure was re-typed.
    [[nodiscard]] bool Ok(int position);

private:
    std::map<std::int32_t, int> retyped_; // the records keep their place until reopened
};

} // namespace pellock
