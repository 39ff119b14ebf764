#pragma once

#include <QString>
#include <QStringView>
#include <QVarLengthArray>

#include <functional>

// The framing of an answer: records ended by "<br>", fields split at ";".
namespace RecordScan {

using Fields = QVarLengthArray<QStringView, 16>;

// Walks the records of a result text in order. A record starting "ERRUTE"
// calls onRejectedLogin (before onRecord); every record goes to onRecord; a
// record starting "EOF" ends the scan after onRecord. Text after the last
// separator is not a record. Returns the number of records handed over.
qsizetype Scan(QStringView result, const std::function<void(QStringView record)>& onRecord,
               const std::function<void()>& onRejectedLogin);

// Splits a record at ";". Empty fields count; nothing is trimmed.
Fields SplitFields(QStringView record);

// True when the record's first characters are exactly the tag.
bool HasTag(QStringView record, QLatin1String tag);

} // namespace RecordScan
