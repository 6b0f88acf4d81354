/*
 * Builds checkable filter menus and turns a toggled action back into a bit mask, and also copies a
 * view as a picture. The bit number stored in an action's data links add_filter_actions to
 * apply_filter_action.
 */
#include "view_menus.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QWidget>

QActionGroup *add_filter_actions(QMenu *menu, const QStringList &texts, int mask)
{
    auto *group = new QActionGroup(menu);
    // A group is exclusive by default, which would let only one filter stay checked.
    group->setExclusive(false);
    for (int i = 0; i < texts.size(); ++i) {
        QAction *a = menu->addAction(texts.at(i));
        a->setData(i);
        a->setCheckable(true);
        a->setChecked(mask & (1 << i));
        group->addAction(a);
    }
    return group;
}

int apply_filter_action(int mask, const QAction *action)
{
    // With mask 5, checking the action with data 1 gives 7, and unchecking the one with data 2
    // gives 1.
    const int bit = 1 << action->data().toInt();
    return action->isChecked() ? mask | bit : mask & ~bit;
}

QStringList constellation_filter_texts()
{
    // A text's position becomes its bit number in add_filter_actions, so reordering changes what a
    // mask selects.
    return {QCoreApplication::translate("ConstellationFilter", "GPS"),
            QCoreApplication::translate("ConstellationFilter", "BDS"),
            QCoreApplication::translate("ConstellationFilter", "GLN"),
            QCoreApplication::translate("ConstellationFilter", "GAL"),
            QCoreApplication::translate("ConstellationFilter", "QZSS"),
            QCoreApplication::translate("ConstellationFilter", "SBAS"),
            QCoreApplication::translate("ConstellationFilter", "IRNSS")};
}

void copy_view_to_clipboard(QWidget *view)
{
    QApplication::clipboard()->setPixmap(view->grab());
}
