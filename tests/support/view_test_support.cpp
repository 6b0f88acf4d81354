#include "view_test_support.h"

#include "appearance.h"
#include "time_limits.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMetaMethod>
#include <QSettings>
#include <QTest>
#include <QWidget>

QAction *view_test_action(QMenu *menu, const QString &text)
{
    const auto actions = menu->actions();
    for (QAction *a : actions) {
        if (a->text() == text)
            return a;
        if (a->menu())
            if (QAction *sub = view_test_action(a->menu(), text))
                return sub;
    }
    return nullptr;
}

bool view_test_menu_on_right_release(QWidget *view, QMenu *menu)
{
    view->show();
    if (!QTest::qWaitForWindowExposed(view))
        return false;
    QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(100, 100));
    if (menu->isVisible())
        return false;
    QTest::mouseRelease(view, Qt::RightButton, {}, QPoint(100, 100));
    const bool popped = QTest::qWaitFor([menu] { return menu->isVisible(); }, time_limit(5000));
    menu->hide();
    return popped;
}

QStringList view_test_methods(const QMetaObject &meta)
{
    QStringList out;
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i)
        out << QString::fromLatin1(meta.method(i).methodSignature());
    return out;
}

ViewTestLook::ViewTestLook(bool chinese) : m_before(QApplication::font())
{
    QApplication::setFont(registerAppFont(0));
    if (chinese) {
        m_ready = m_translator.load(QStringLiteral(":/translate/zh"));
        QCoreApplication::installTranslator(&m_translator);
    }
}

ViewTestLook::~ViewTestLook()
{
    QCoreApplication::removeTranslator(&m_translator);
    QApplication::setFont(m_before);
}
