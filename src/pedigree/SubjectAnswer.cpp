/*
 * Parse runs RecordScan over the answer text and sorts each record by its tag. "PAR" records
 * become pedigree entries, "LG10", "IGLO" and "LNPU" records become index records through
 * AddIndexRecord, and "EOF" sets endSeen. The scanner's second callback counts rejected logins.
 * indexValue later searches the collected index records from the end.
 */
#include "SubjectAnswer.h"

#include "server/RecordScan.h"

namespace {

void AddIndexRecord(SubjectAnswer& answer, IndexRecord::Kind kind, QStringView record)
{
    const RecordScan::Fields fields = RecordScan::SplitFields(record);
    // Without a key a record names no cell and no index.
    if (fields.size() < 2)
        return;
    IndexRecord index;
    index.kind = kind;
    index.key = fields[1].toString();
    // hasValue keeps a record that ended after its key apart from one whose value is empty;
    // indexValue passes over the first kind.
    index.hasValue = fields.size() > 2;
    if (index.hasValue)
        index.value = fields[2].toString();
    answer.indexRecords.push_back(std::move(index));
}

} // namespace

SubjectAnswer SubjectAnswer::Parse(QStringView result)
{
    SubjectAnswer answer;
    const auto onRecord = [&answer](QStringView record) {
        if (RecordScan::HasTag(record, QLatin1String("PAR")))
            answer.entries.push_back(PedigreeEntry::FromRecord(record));
        else if (RecordScan::HasTag(record, QLatin1String("LG10")))
            AddIndexRecord(answer, IndexRecord::Kind::Productive, record);
        else if (RecordScan::HasTag(record, QLatin1String("IGLO")))
            AddIndexRecord(answer, IndexRecord::Kind::Genetic, record);
        else if (RecordScan::HasTag(record, QLatin1String("LNPU")))
            AddIndexRecord(answer, IndexRecord::Kind::Score, record);
        else if (RecordScan::HasTag(record, QLatin1String("EOF")))
            answer.endSeen = true;
    };
    // recordCount takes what Scan returns, and each rejected-login record runs the second lambda
    // once.
    answer.recordCount = RecordScan::Scan(result, onRecord, [&answer] { ++answer.rejectedLogins; });
    return answer;
}

std::optional<QString> SubjectAnswer::indexValue(IndexRecord::Kind kind, QStringView key) const
{
    // The walk runs backwards so the last record wins: two records of one kind and key, with
    // values 5 and then 7, give 7.
    for (auto it = indexRecords.rbegin(); it != indexRecords.rend(); ++it) {
        if (it->kind == kind && it->hasValue && it->key == key)
            return it->value;
    }
    return std::nullopt;
}
