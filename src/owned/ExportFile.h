#pragma once

#include <QDate>
#include <QString>

namespace ExportFile {

inline constexpr char DialogTitle[] = "Salvataggio sogg. in propriet\u00e0";
inline constexpr char Filter[] = "Excel (*.xls)";
inline constexpr char DefaultSuffix[] = "xls";

// DialogTitle as text: the literal is UTF-8, so it must not go through a
// Latin-1 conversion.
QString Title();

// "Sogg_al" + dd-mm-yy + ".xls".
QString ProposedName(const QDate& today);
// " File salvato !!!", CR, file name.
QString ConfirmationText(const QString& fileName);

} // namespace ExportFile
