/*
 * Offers a context menu on the pedigree and owned-subjects grids that sends the chosen animal to
 * the MatingPage, as the cow or as a candidate bull. Each attach function hangs a
 * ContextMenuTrigger on a view. The trigger's signal maps the index back to a TextGrid row through
 * GridRow, and PedigreeAnimal or OwnedAnimal reads the animal from that row. offer then builds a
 * menu with the actions the animal's sex allows. The connections hold the grids by reference, so
 * each grid must live as long as its view.
 */
#include "MatingMenus.h"

#include "ContextMenuTrigger.h"
#include "LibraryUi.h"
#include "MatingPage.h"
#include "PedigreeLayout.h"
#include "TextGrid.h"
#include "TextGridModel.h"

#include <QAbstractItemView>
#include <QAbstractProxyModel>
#include <QMenu>

namespace {

const char CowAction[] = "Accoppiamento virtuale...";
const char BullAction[] = "Aggiungi come toro candidato";

} // namespace

MatingMenus::MatingMenus(MatingPage& page, std::function<void()> showTab, QObject* parent)
    : QObject(parent), m_page(page), m_showTab(std::move(showTab))
{
}

int MatingMenus::GridRow(const QModelIndex& index)
{
    QModelIndex source = index;
    // Unwraps any chain of proxies down to the source model. An invalid index, or a model that is
    // not a TextGridModel, gives -1.
    while (const auto* proxy = qobject_cast<const QAbstractProxyModel*>(source.model()))
        source = proxy->mapToSource(source);
    const auto* grid = qobject_cast<const TextGridModel*>(source.model());
    return grid ? grid->gridRow(source) : -1;
}

MatingMenus::Animal MatingMenus::PedigreeAnimal(const TextGrid& fg, int row)
{
    using namespace PedigreeLayout;
    Animal animal;
    // Header rows and -1 give an animal without a number, which offer ignores.
    if (row < fg.fixedRows() || row >= fg.rowCount())
        return animal;
    animal.country = fg.text(row, ColCountry).trimmed();
    animal.number = fg.text(row, ColNumber).trimmed();
    // Text that is not a number reads as 0, which leaves both sexes false, so the menu has no
    // action.
    const int position = fg.text(row, ColPosition).trimmed().toInt();
    if (position == 1) {
        // The subject's label says what the answer's sex code said.
        animal.female = fg.text(row, ColRelation) == QLatin1String("SOG-F");
        animal.male = !animal.female;
    } else if (position > 1) {
        // For example, position 2 gives a female and position 3 a male.
        animal.female = position % 2 == 0;
        animal.male = !animal.female;
    }
    return animal;
}

MatingMenus::Animal MatingMenus::OwnedAnimal(const TextGrid& owned, int row)
{
    Animal animal;
    if (row < owned.fixedRows() || row >= owned.rowCount())
        return animal;
    const QString identifier = owned.text(row, 0);
    // Split as choosing the row splits it into the subject boxes.
    animal.country = identifier.left(2).trimmed();
    animal.number = identifier.mid(2, 12).trimmed();
    const QString sex = owned.text(row, 1).trimmed();
    animal.female = sex == QLatin1String("F") || sex == QLatin1String("2");
    animal.male = sex == QLatin1String("M") || sex == QLatin1String("1");
    // A sex the grid does not know offers both.
    if (!animal.female && !animal.male)
        animal.female = animal.male = true;
    return animal;
}

void MatingMenus::attachPedigree(QAbstractItemView* view, const TextGrid& fg)
{
    auto* trigger = new ContextMenuTrigger(view);
    connect(trigger, &ContextMenuTrigger::requested, this,
            [this, view, &fg](const QModelIndex& index, const QPoint& globalPos) {
                offer(PedigreeAnimal(fg, GridRow(index)), globalPos, view);
            });
}

void MatingMenus::attachOwned(QAbstractItemView* view, const TextGrid& owned)
{
    auto* trigger = new ContextMenuTrigger(view);
    connect(trigger, &ContextMenuTrigger::requested, this,
            [this, view, &owned](const QModelIndex& index, const QPoint& globalPos) {
                offer(OwnedAnimal(owned, GridRow(index)), globalPos, view);
            });
}

void MatingMenus::offer(const Animal& animal, const QPoint& globalPos, QWidget* parent)
{
    // A row without a number, such as a header, an empty row or no grid row at all, opens no menu.
    if (animal.number.isEmpty())
        return;
    QMenu menu(parent);
    menu.setObjectName(QStringLiteral("mnuAccoppiamento"));
    // An action that is not offered stays null, so chosen only ever matches an action that is on
    // the menu. An animal of unknown sex gets both.
    QAction* cow = animal.female ? menu.addAction(QString::fromLatin1(CowAction)) : nullptr;
    QAction* bull = animal.male ? menu.addAction(QString::fromLatin1(BullAction)) : nullptr;
    QAction* chosen = menu.exec(globalPos);
    if (!chosen)
        return;
    if (chosen == cow) {
        m_page.setCow(animal.country, animal.number);
        // The tab is brought into view only after the cow's boxes are filled.
        m_showTab();
    } else if (chosen == bull) {
        const QString refusal = m_page.addBull(animal.country, animal.number);
        // The tab shows it too, but the user is looking at the grid.
        if (!refusal.isEmpty() && !m_page.isVisible())
            Library::ShowWarning(refusal);
    }
}
