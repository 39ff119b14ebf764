#pragma once

// The association's name and contact lines, as the window's heading shows
// them and as a printed pedigree carries them. UTF-8.
namespace Association {

inline constexpr char Name[] = "Brenvale";
inline constexpr char StreetLine[] = "Via dei Pascoli, 12";
inline constexpr char TownLine[] = "39030 Val Brena (BZ)";
inline constexpr char MailLine[] = "info@brenvale.it";

} // namespace Association
