/*
 * A proxy over Qt's Fusion style: both draw overrides pass their arguments on unchanged, so
 * controls look as Fusion paints them, while the menu and title-bar helpers paint nothing.
 */
#include "MdiWndStyle.h"

#include <QStyleFactory>
#include <QStyleOption>

MdiWndStyle::MdiWndStyle() : QProxyStyle()
{
    // The proxy takes ownership of the Fusion style, which is why the destructor has nothing to
    // delete.
    setBaseStyle(QStyleFactory::create(QStringLiteral("Fusion")));
}

MdiWndStyle::~MdiWndStyle() = default;

void MdiWndStyle::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                              const QWidget *widget) const
{
    QProxyStyle::drawControl(element, option, painter, widget);
}

void MdiWndStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex *option,
                                     QPainter *painter, const QWidget *widget) const
{
    QProxyStyle::drawComplexControl(control, option, painter, widget);
}

void MdiWndStyle::drawMenuItem(const QStyleOption *, QPainter *, const QWidget *) const {}
void MdiWndStyle::drawTitleBar(const QStyleOptionComplex *, QPainter *, const QWidget *) const {}
void MdiWndStyle::drawTitleButtonFrame(QPainter *, const QStyleOptionTitleBar *, const QRect &,
                                       bool, bool) const
{
}
QPixmap MdiWndStyle::tintedPixmap(const QString &, const QColor &, int)
{
    // Null whatever the arguments, so isNull() holds for the result.
    return QPixmap();
}
