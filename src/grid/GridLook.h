#pragma once

#include "GridSetting.h"

#include <QColor>
#include <QString>
#include <QVariant>

#include <array>

// Everything a grid shows that is not a cell: colours, font, the title row's
// height and the numbered display settings. It only holds them; TextGrid
// tells the views when they change, TextGridView gives them their effect.
class GridLook final
{
public:
    QColor backColor() const { return m_backColor; }
    void setBackColor(const QColor& color);
    QColor foreColor() const { return m_foreColor; }
    void setForeColor(const QColor& color);

    const QString& fontFamily() const { return m_fontFamily; }
    void setFontFamily(const QString& family);
    qreal fontPointSize() const { return m_fontPointSize; } // 0: the platform's size
    void setFontPointSize(qreal points);
    bool fontBold() const { return m_fontBold; }
    void setFontBold(bool bold);

    // Twips; -1, the default, is as high as the title texts need.
    int fixedRowHeight() const { return m_fixedRowHeight; }
    void setFixedRowHeight(int twips); // below -1 counts as -1

    QVariant setting(GridSetting which) const;                 // invalid until set
    void setSetting(GridSetting which, const QVariant& value); // ignores unknown numbers

private:
    QColor m_backColor;
    QColor m_foreColor;
    QString m_fontFamily;
    qreal m_fontPointSize = 0;
    bool m_fontBold = false;
    int m_fixedRowHeight = -1;
    std::array<QVariant, GridSettingCount + 1> m_settings;
};
