/*
 * Plain setters for the look's values; only the row height and the numbered settings check their
 * input.
 */
#include "GridLook.h"

#include <algorithm>

void GridLook::setBackColor(const QColor& color)
{
    m_backColor = color;
}

void GridLook::setForeColor(const QColor& color)
{
    m_foreColor = color;
}

void GridLook::setFontFamily(const QString& family)
{
    m_fontFamily = family;
}

void GridLook::setFontPointSize(qreal points)
{
    m_fontPointSize = points;
}

void GridLook::setFontBold(bool bold)
{
    m_fontBold = bold;
}

void GridLook::setFixedRowHeight(int twips)
{
    // Any value below -1, say -5, is stored as -1, the automatic height.
    m_fixedRowHeight = std::max(twips, -1);
}

QVariant GridLook::setting(GridSetting which) const
{
    const auto i = static_cast<std::size_t>(which);
    return i < m_settings.size() ? m_settings[i] : QVariant();
}

void GridLook::setSetting(GridSetting which, const QVariant& value)
{
    const auto i = static_cast<std::size_t>(which);
    // Slot 0 is never written, so setting 0 stays invalid; numbers past GridSettingCount are
    // dropped.
    if (i >= 1 && i < m_settings.size())
        m_settings[i] = value;
}
