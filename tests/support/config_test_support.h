#ifndef CONFIG_TEST_SUPPORT_H
#define CONFIG_TEST_SUPPORT_H

// Helpers for the configuration view's tests: its tree items by page id and
// setting its widgets by object name.

#include <QByteArray>
#include <QString>

class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

// The tree item whose page id (user role of column 0) is pageId; ends the
// test run when there is none.
QTreeWidgetItem *config_test_item(const QTreeWidget *tree, int pageId);

// "objectName=value": a combo's item text, a box's 0 or 1, a line edit's
// text, a spin box's or double spin box's value; "objectName=click" clicks a
// button as the user would. False when the widget or the item is missing.
bool config_test_set(QWidget *root, const QString &assignment);

// The widget's state as config_test_set writes it, or a label's text, as
// "objectName=value" (a double spin box's value with up to 15 significant
// digits); empty when there is no such widget.
QString config_test_get(const QWidget *root, const QString &name);

// The same for the widget itself (empty for null or another kind).
QString config_test_value(const QWidget *widget);

// A frame as the view's last-sent line shows it: "%02X " per byte.
QString config_test_hex(const QByteArray &bytes);

#endif // CONFIG_TEST_SUPPORT_H
