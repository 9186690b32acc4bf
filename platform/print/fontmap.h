#pragma once
// The installed fonts that stand in for the face names stored in settings, plot files and
// drawings.
#include <QString>

namespace fonts {
// "ＭＳ 明朝" → IPA Mincho, "ＭＳ ゴシック" → IPA Gothic, and the proportional faces to
// their IPA P fonts; any other name is returned as given.
QString Family(const QString& face);
} // namespace fonts
