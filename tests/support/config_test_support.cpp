/*
 * Lets tests drive and read widgets through "name=value" text instead of typed pointers. Setting
 * and reading both pick the widget's kind by a chain of qobject_casts, and for the input widgets
 * they share one notation, so a state that was read can be set again. The tree lookup and the hex
 * formatter stand on their own.
 */
#include "config_test_support.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTreeWidget>

QTreeWidgetItem *config_test_item(const QTreeWidget *tree, int pageId)
{
    // The iterator takes only a non-const tree; the walk itself changes nothing.
    for (QTreeWidgetItemIterator it(const_cast<QTreeWidget *>(tree)); *it; ++it)
        if ((*it)->data(0, Qt::UserRole).toInt() == pageId)
            return *it;
    qFatal("no tree item for page %d", pageId);
    return nullptr;
}

bool config_test_set(QWidget *root, const QString &assignment)
{
    const QString name = assignment.section(QLatin1Char('='), 0, 0);
    // The value runs from the first '=' to the end, so "edit=a=b" sets "a=b".
    const QString value = assignment.section(QLatin1Char('='), 1);
    QWidget *widget = root->findChild<QWidget *>(name);
    if (!widget)
        return false;
    // A check box is a button too, so this test comes first but claims only "click". "box=click"
    // toggles the box, while "box=1" falls through to the check box branch.
    if (auto *button = qobject_cast<QAbstractButton *>(widget);
        button && value == QLatin1String("click")) {
        button->click();
    } else if (auto *combo = qobject_cast<QComboBox *>(widget)) {
        // The text must match an item in full and in case; of equal items the first is taken.
        const int index = combo->findText(value);
        if (index < 0)
            return false;
        combo->setCurrentIndex(index);
    } else if (auto *box = qobject_cast<QCheckBox *>(widget)) {
        box->setChecked(value == QLatin1String("1"));
    } else if (auto *edit = qobject_cast<QLineEdit *>(widget)) {
        edit->setText(value);
    } else if (auto *spin = qobject_cast<QSpinBox *>(widget)) {
        // Text that is no number becomes 0 and a value out of range is clamped to the box's
        // limits, and the result is still true.
        spin->setValue(value.toInt());
    } else if (auto *doubleSpin = qobject_cast<QDoubleSpinBox *>(widget)) {
        doubleSpin->setValue(value.toDouble());
    } else {
        return false;
    }
    return true;
}

QString config_test_get(const QWidget *root, const QString &name)
{
    // A name that is not found passes null on. Each cast of null fails, so config_test_value
    // returns before it asks for the object name.
    return config_test_value(root->findChild<QWidget *>(name));
}

QString config_test_value(const QWidget *widget)
{
    QString value;
    if (auto *combo = qobject_cast<const QComboBox *>(widget))
        value = combo->currentText();
    else if (auto *box = qobject_cast<const QCheckBox *>(widget))
        value = box->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    else if (auto *edit = qobject_cast<const QLineEdit *>(widget))
        value = edit->text();
    else if (auto *spin = qobject_cast<const QSpinBox *>(widget))
        value = QString::number(spin->value());
    else if (auto *doubleSpin = qobject_cast<const QDoubleSpinBox *>(widget))
        value = QString::number(doubleSpin->value(), 'g', 15);
    else if (auto *label = qobject_cast<const QLabel *>(widget))
        value = label->text();
    else
        return QString();
    return widget->objectName() + QLatin1Char('=') + value;
}

QString config_test_hex(const QByteArray &bytes)
{
    // toHex puts blanks only between bytes, so the last one is added here: bytes 0a ff give "0A FF
    // ".
    return QString::fromLatin1(bytes.toHex(' ').toUpper()) + QLatin1Char(' ');
}
