#ifndef VIEW_TEST_SUPPORT_H
#define VIEW_TEST_SUPPORT_H

// Helpers for the view tests: reaching context-menu entries by their text,
// and the meta-object interface a view declares.

#include <QFont>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTranslator>

class QAction;
class QMenu;
class QMetaObject;
class QWidget;

// The first action with this text in menu or its submenus; null if none.
QAction *view_test_action(QMenu *menu, const QString &text);
// Shows view, releases the left and then the right mouse button over it, and
// tells whether menu stayed hidden after the first and popped up after the
// second. The menu is hidden again afterwards.
bool view_test_menu_on_right_release(QWidget *view, QMenu *menu);

// The signatures of the signals and slots a class declares itself, in
// declaration order (their meta-object indexes from 0).
QStringList view_test_methods(const QMetaObject &meta);

// The program's own look for as long as it lives: the application font it
// runs with and, when asked, the Chinese catalogue; the font and language
// before come back at its end.
class ViewTestLook
{
public:
    explicit ViewTestLook(bool chinese);
    ~ViewTestLook();
    // Whether the Chinese catalogue, when asked for, was loaded.
    bool ready() const { return m_ready; }

private:
    QFont m_before;
    QTranslator m_translator;
    bool m_ready = true;
};

// The child widget of parent with this object name; ends the test run when
// there is none, since every later step would use it.
template <class T> T *view_test_child(const QObject *parent, const char *name)
{
    T *child = parent->findChild<T *>(QLatin1String(name));
    if (!child)
        qFatal("no widget %s", name);
    return child;
}

#endif // VIEW_TEST_SUPPORT_H
