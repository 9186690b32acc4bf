/*
 * Builds the texts of the store's warning and error boxes from a trapped error and shows them
 * through msg::box.
 */
#include "boxes.h"

#include "msg.h"

namespace store {

void warningBox(const std::string& text, const msg::TrappedError& err)
{
    std::string prompt = text;
    // Without a pending error the text stands alone, with no number line.
    if (err.pending())
        prompt += "\r\n" + std::to_string(err.number) + " : " + err.description;
    msg::box(prompt, msg::Exclamation, std::string("警告"));
}

void errorBox(const std::string& tag, const msg::TrappedError& err)
{
    msg::box("エラー番号 : " + std::to_string(err.number) + "\r\n" + err.description + "\r\n" + tag, msg::Exclamation);
}

void runErrorBox(const std::string& label, const std::string& title, const msg::TrappedError& err)
{
    msg::box("実行中にエラー (No." + std::to_string(err.number) + ") が発生しました。" + label + "\r\n" + err.description,
             msg::Exclamation, title);
}

} // namespace store
