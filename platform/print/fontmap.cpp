/*
 * Swaps four MS face names for IPA fonts by exact comparison, so a name spelled with half-width
 * "MS" letters comes back unchanged.
 */
#include "platform/print/fontmap.h"

namespace fonts {

QString Family(const QString& face)
{
    if (face == QStringLiteral("ＭＳ 明朝"))
        return QStringLiteral("IPAMincho");
    if (face == QStringLiteral("ＭＳ Ｐ明朝"))
        return QStringLiteral("IPAPMincho");
    if (face == QStringLiteral("ＭＳ ゴシック"))
        return QStringLiteral("IPAGothic");
    if (face == QStringLiteral("ＭＳ Ｐゴシック"))
        return QStringLiteral("IPAPGothic");
    return face;
}

} // namespace fonts
