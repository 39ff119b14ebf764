#pragma once

#include <QString>
#include <QStringView>

// One pedigree record ("PAR") of a subject answer, every field as received.
// Nothing here is checked or corrected: an analysis sees what the server
// sent, including entries the pedigree grid cannot place.
struct PedigreeEntry
{
    // Field numbers of the record; field 0 is its tag.
    enum Field : int
    {
        PositionField = 1,
        CountryField = 2,
        NumberField = 3,
        NameField = 4,
        BirthField = 5,
        BreedField = 6,
        BookField = 7,
        IrcmField = 8,
        SexField = 9,
    };

    enum class PositionStatus
    {
        Valid,       // a whole number from 1 to 1023: a place in the pedigree
        NoNumber,    // the text does not begin with a number (empty included)
        OutsideTree, // a number, but 0, negative, a fraction or past 1023
    };

    QString positionText; // field 1 as received
    PositionStatus positionStatus = PositionStatus::NoNumber;
    int position = 0;   // 1..1023 when positionStatus is Valid, otherwise 0
    QString country;    // field 2: the country code of the identifier ("Sigla")
    QString number;     // field 3: the rest of the identifier ("Matricola")
    QString name;       // field 4
    QString birthDate;  // field 5 as received, yyyymmdd
    QString birthShown; // field 5 as dd-mm-yyyy, cut by position as the grid shows it
    QString breed;      // field 6: breed code ("03", "18", "61", ...)
    QString book;       // field 7: herd-book entry
    QString ircm;       // field 8: value of the index IRCM
    QString sex;        // field 9: "2" marks a female
    int fieldCount = 0; // fields of the record, tag included

    // False for a field the record ended before: it carried no such field,
    // which is not the same as an empty one (the grid keeps what an earlier
    // entry for the same position wrote there).
    bool has(Field field) const { return field < fieldCount; }
    bool isFemale() const { return has(SexField) && sex == QLatin1String("2"); }
    // The two parts joined without separator, as a query sends them.
    QString identifier() const { return country + number; }

    // The entry of a record that starts with "PAR" (split at ";").
    static PedigreeEntry FromRecord(QStringView record);

    // The number at the start of a position text, read as a typed number is
    // read: blanks anywhere are passed over, then an optional sign, digits and
    // a "." with decimals. *digits tells whether any digit was read; a text
    // without a leading number is 0.
    static double LeadingNumber(QStringView text, bool* digits = nullptr);
};
