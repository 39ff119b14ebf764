#pragma once

#include <QModelIndex>
#include <QObject>
#include <QPoint>

#include <functional>

class MatingPage;
class QAbstractItemView;
class TextGrid;

// The ways into the virtual mating from the window's grids, by the mouse
// (right button) or the keyboard (menu key, Shift+F10):
//  - a female animal of "Soggetti in proprietà" or of the pedigree:
//    "Accoppiamento virtuale..." makes her the cow and opens the tab;
//  - a male one: "Aggiungi come toro candidato" puts him on the list, and a
//    refusal is shown at once when the tab is not in view.
// The row is found through the view's model, so a sorting or filtering
// proxy between the grid and its view does not change which animal it is.
class MatingMenus final : public QObject
{
    Q_OBJECT
public:
    // showTab brings the mating tab into view.
    MatingMenus(MatingPage& page, std::function<void()> showTab, QObject* parent = nullptr);

    // fg: column 1 the position (even: a mother), the subject's sex in its
    // relation label ("SOG-F").
    void attachPedigree(QAbstractItemView* view, const TextGrid& fg);
    // fgSogProp: column 0 the identifier, column 1 the sex ("F" or "2" a
    // female, "M" or "1" a male).
    void attachOwned(QAbstractItemView* view, const TextGrid& owned);

    // The row of the grid behind a view's index, through any proxies; -1
    // when the index is no data row.
    static int GridRow(const QModelIndex& index);

    struct Animal
    {
        QString country;
        QString number;
        bool female = false;
        bool male = false;
    };
    // The animal of a row, or one without number when the row has none.
    static Animal PedigreeAnimal(const TextGrid& fg, int row);
    static Animal OwnedAnimal(const TextGrid& owned, int row);

private:
    void offer(const Animal& animal, const QPoint& globalPos, QWidget* parent);

    MatingPage& m_page;
    std::function<void()> m_showTab;
};
