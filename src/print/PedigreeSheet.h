#pragma once

#include "PedigreeAnalysis.h"

#include <QDate>
#include <QString>

#include <array>
#include <optional>
#include <vector>

class TextGrid;
struct SubjectAnswer;

// What a printed pedigree shows, taken from the pedigree grid and the index
// panel as the window shows them, with the analysis of the answer they came
// from: the subject, every animal with its pedigree position, the index
// panel's labels and values, the count of ancestors and the day of printing.
// Texts are as the grids hold them; the page prints them as plain text.
struct PedigreeSheet
{
    struct Animal
    {
        int position = 0;
        QString relation; // "SOG-F", "M1", ..., "P9"
        QString country;
        QString number;
        QString name;
        QString birth; // dd-mm-yyyy as shown
        QString breed;
        QString book;
        // The repeated-ancestor colour of the analysis, -1 for none.
        int colourIndex = -1;

        // "IT 000012345678": the parts that are there, a blank between.
        QString identifier() const;
        // The year of the birth date as shown; empty when there is none.
        QString birthYear() const;
    };

    // One line of the index panel: a label with its value, or a block's title.
    struct IndexLine
    {
        QString label;
        QString value;
        bool title = false;
    };

    QString subjectIdentifier; // as the index panel shows it: "IT 000012345678"
    QString subjectName;
    QString sex; // "femmina", "maschio" or empty when the subject has no row
    QString birth;
    QString breed;
    QString book;
    std::vector<Animal> animals; // in the order of their positions
    std::array<std::vector<IndexLine>, 3> indexBlocks;
    QString ancestorCount; // "Soggetti in genealogia: 14"
    QDate printedOn;
    // The analysis of the answer the grids show; none without an answer.
    std::optional<PedigreeAnalysis> analysis;

    // The animal at a position, or nullptr when the pedigree has none there.
    const Animal* at(int position) const;

    // The grids as a subject query left them. answer is the answer they
    // were filled from (nullptr: no analysis).
    static PedigreeSheet FromGrids(const TextGrid& fg, const TextGrid& fg2,
                                   const SubjectAnswer* answer, const QDate& printedOn);
};
