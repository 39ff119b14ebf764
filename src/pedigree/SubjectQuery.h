#pragma once

#include <QString>
#include <QStringView>

#include <functional>

class TextGrid;

// The subject query's answer, applied to the pedigree grid and index panel.
namespace SubjectQuery {

inline constexpr char Action[] = "getcustomersv2";

// Writes one answer into fg (which holds the fresh skeleton of
// AncestorTree::BuildAncestorTree) and fg2: "PAR" records fill the rows of
// their positions, "IGLO", "LG10" and "LNPU" records the panel's value cells,
// which are emptied first so no value of an earlier subject stays beside
// this one. Then drops the rows that got no country code, lays both grids out
// again and writes the breed caption, the identifier (matri1, a blank,
// matri2) and the subject's name into the panel. onRejectedLogin runs once per
// "ERRUTE" record. Returns the caption of the ancestor count.
QString ApplyAnswer(QStringView answer, const QString& matri1, const QString& matri2, TextGrid& fg,
                    TextGrid& fg2, const std::function<void()>& onRejectedLogin);

// Empties the value cells of the index panel (every cell a key can name).
void ClearIndexValues(TextGrid& fg2);

// "Soggetti in genealogia: N" for a pedigree grid of rowCount rows: N counts
// the ancestors (the title and the subject's rows aside), never below 0.
QString CountCaption(int rowCount);

// The numeric value at the start of a text, as positions are compared:
// blanks are skipped, an optional sign, digits and one "." decimal part;
// a text without a leading number counts as 0.
double LeadingNumber(QStringView text);

} // namespace SubjectQuery
