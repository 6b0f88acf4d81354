#include "view_scroll.h"

#include <QLayout>
#include <QScrollArea>
#include <QVBoxLayout>

QScrollArea *scroll_view_content(QWidget *view)
{
    auto *content = new QWidget;
    content->setObjectName(view->objectName() + QLatin1String("Content"));
    // Setting a layout that another widget holds takes it over, together
    // with the widgets it manages.
    if (QLayout *form = view->layout())
        content->setLayout(form);
    auto *scroll = new QScrollArea(view);
    scroll->setObjectName(view->objectName() + QLatin1String("Scroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(content);
    auto *outer = new QVBoxLayout(view);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);
    return scroll;
}
