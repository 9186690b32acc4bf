#pragma once
// River settings: a river's main river, datum code and end connections, written into every
// master row of the river and its row of 河川情報テーブル in one transaction.
#include "pellock/rules/registration/pellockstate.h"

#include <optional>
#include <string>
#include <vector>

namespace pellock {

class RiverSettingsRules {
public:
    explicit RiverSettingsRules(PellockState& state) : state_(state) {}

    // The menu command: the rivers of Q_河川検索; false after "マスターデータがありません。".
    [[nodiscard]] bool Load();
    const std::vector<std::string>& Rivers() const { return rivers_; }

    // The name lists opened by a double click; nothing when the list stays hidden.
    std::optional<std::vector<std::string>> MainRiverList(const std::string& river) const;
    std::optional<std::vector<std::string>> ConnectionList(const std::string& river) const;

    struct Boxes {
        std::string river;     // ListShiryu
        std::string mainRiver; // Text1
        std::string code;      // Text5
        std::string downRiver; // Text6
        std::string downPoint; // Text7
        std::string upRiver;   // Text2
        std::string upPoint;   // Text3
    };
    // What the boxes show for a chosen river: its stored settings (its information row, else
    // its first master row), so that an OK keeps what was not typed over; a blank name and
    // an unset value show empty.
    Boxes Stored(const std::string& river) const;
    // OK: checks, the question, then the store. True when stored.
    [[nodiscard]] bool cmdOk_Click(Boxes boxes);

private:
    std::optional<std::vector<std::string>> nameList(const std::string& river, bool everyMainRiver) const;
    PellockState& state_;
    std::vector<std::string> rivers_;
};

// The name list beside a name box: opened for one box, the name chosen in it goes into that
// box and closes it; closed without a choice, the box keeps what it had.
class NameList {
public:
    enum class Box { MainRiver, DownRiver, UpRiver };
    // Fills the list for the box (every main river's names for the main river, the first
    // one's for a connection); false when it stays hidden.
    [[nodiscard]] bool Open(const RiverSettingsRules& rules, Box box, const std::string& river);
    // The box the open list is for; nothing while it is closed.
    std::optional<Box> Owner() const { return owner_; }
    const std::vector<std::string>& Names() const { return names_; }
    // The name of the chosen row (-1 none), for the owner's box; the list then closes. Without
    // a choice nothing is taken and the list stays open.
    std::optional<std::string> Take(int chosen);
    void Close();

private:
    std::optional<Box> owner_;
    std::vector<std::string> names_;
};

} // namespace pellock
