#pragma once

#include <QString>

// One pedigree entry of a subject answer, as the analysis reads it. The
// texts are kept as received (the analysis trims where it compares); a
// list of entries keeps the answer's order, because a later entry for the
// same position replaces an earlier one, as it does in the pedigree grid.
struct AncestorEntry
{
    // Pedigree position: 1 the subject, 2k the mother and 2k + 1 the father
    // of k. 0 when the received text is not a whole number; values outside
    // 1..1023 are kept as they are and reported as not used.
    int position = 0;
    QString positionText; // as received, for the report of an unusable entry
    QString country;
    QString identifier;
    QString name;
    QString birthDate; // yyyymmdd
    QString sexCode;   // "2" marks a female
};
