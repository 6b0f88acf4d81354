#include "window_test_support.h"

#include <QAction>
#include <QDir>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QToolButton>

QToolButton *window_tool_button(QWidget &window, const QString &tip)
{
    for (QToolButton *b : window.findChildren<QToolButton *>())
        if (b->toolTip() == tip)
            return b;
    return nullptr;
}

QAction *window_menu_entry(QMainWindow &window, const QString &menu, const QString &text)
{
    for (QAction *top : window.menuBar()->actions())
        if (top->text() == menu && top->menu())
            for (QAction *act : top->menu()->actions())
                if (act->text() == text)
                    return act;
    return nullptr;
}

ScratchWorkDir::ScratchWorkDir()
{
    QSettings().clear();
    QDir::setCurrent(m_dir.path());
}

ScratchWorkDir::~ScratchWorkDir()
{
    // Back to the test's own folder, not one that other processes share.
    QDir::setCurrent(m_previous);
}
