#pragma once

#include <QString>

// One index or score record of a subject answer: a key and its value, as
// received. The index panel shows the keys it knows; any other key is kept
// here all the same.
struct IndexRecord
{
    enum class Kind
    {
        Productive, // "LG10": productive indices
        Genetic,    // "IGLO": genetic and morphological indices
        Score,      // "LNPU": conformation scores
    };

    Kind kind = Kind::Genetic;
    QString key;           // field 1
    QString value;         // field 2
    bool hasValue = false; // false when the record ends after its key: it names no value
};
