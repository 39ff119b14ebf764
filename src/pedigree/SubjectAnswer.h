#pragma once

#include "IndexRecord.h"
#include "PedigreeEntry.h"

#include <QString>
#include <QStringView>

#include <optional>
#include <vector>

// A subject answer read once, before anything is shown: every pedigree entry
// with all its fields, every index and score record, how many rejected-login
// records came and whether the end record came. The pedigree grid and index
// panel are filled from it (SubjectQuery::Show); an analysis of the pedigree
// or a ranking of bulls reads it without any grid.
//
// Records are read as the window reads them: ended by "<br>", recognised by
// their first characters, nothing after "EOF".
struct SubjectAnswer
{
    std::vector<PedigreeEntry> entries;    // every "PAR" record, in the answer's order
    std::vector<IndexRecord> indexRecords; // every "LG10", "IGLO", "LNPU" record with a key
    int rejectedLogins = 0;                // "ERRUTE" records
    bool endSeen = false;                  // the answer had its "EOF" record
    qsizetype recordCount = 0;             // records read, of any kind

    static SubjectAnswer Parse(QStringView result);

    bool hasPedigree() const { return !entries.empty(); }
    // The value the last record of that kind gives for the key, as the index
    // panel would show it; nothing when no record names the key with a value.
    std::optional<QString> indexValue(IndexRecord::Kind kind, QStringView key) const;
};
