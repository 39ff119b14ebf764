/*
 * Builds the text of a subject answer: one PAR record for each pedigree position from 1 to 1023,
 * then the index and score records, then an EOF record, each ended by "<br>". Every field is
 * derived from the position or from a running counter, so each call returns the same text.
 */
#pragma once

#include <cstdio>
#include <string>

// A subject answer with every pedigree position from 1 to 1023 filled, and
// every index and score key, as the herd-book server would send it.
inline std::string FullPedigreeAnswer()
{
    static const char* const names[] = {"BRUNA", "STELLA", "FIOCCO", "MORETTA",
                                        "TUONO", "VIOLA",  "BARONE", "PERLA"};
    static const char* const breeds[] = {"03", "18", "61"};
    std::string answer;
    answer.reserve(1023 * 64 + 1024);
    for (int position = 1; position <= 1023; ++position) {
        char number[16];
        // Zero-padded to twelve digits: position 1 gives 000004100001, the number the benchmarks
        // type into txtMatri2.
        std::snprintf(number, sizeof number, "%012d", 4100000 + position);
        char date[16];
        // The modulos keep the month in 1..12 and the day in 1..28, so every date is valid;
        // position 1 gives 20190202.
        std::snprintf(date, sizeof date, "%04d%02d%02d", 2020 - position % 40, 1 + position % 12,
                      1 + position % 28);
        answer += "PAR;" + std::to_string(position) + ";IT;" + number + ";" + names[position % 8] +
                  " " + std::to_string(position) + ";" + date + ";" + breeds[position % 3] + ";LG" +
                  std::to_string(position % 4) + ";" + std::to_string(90 + position % 30) + ";" +
                  (position % 2 == 0 ? "2" : "1") + "<br>";
    }
    static const char* const genetic[] = {"IGLOIRCM", "IGLOMUSCOL", "IGLOMAMMEL"};
    static const char* const productive[] = {"LINDFONT", "LINDINDSOG", "LINDKGGR",  "LINDINDMAD",
                                             "LINDKGPR", "LINDINDPAD", "LINDACCURA"};
    static const char* const scores[] = {"LNPUGIUCOM", "LNPUGIUCOE", "LNPUMOLE",
                                         "LNPUMUSCOL", "LNPUFORMA",  "LNPUMAMMEL"};
    // Counts on across all sixteen keys: IGLO gets 100..102, LG10 gets 103..109 and LNPU gets
    // 110..115.
    int value = 100;
    for (const char* key : genetic)
        answer += std::string("IGLO;") + key + ";" + std::to_string(value++) + "<br>";
    for (const char* key : productive)
        answer += std::string("LG10;") + key + ";" + std::to_string(value++) + "<br>";
    for (const char* key : scores)
        answer += std::string("LNPU;") + key + ";" + std::to_string(value++) + "<br>";
    answer += "EOF<br>";
    return answer;
}
