#ifndef MDIWNDSTYLE_H
#define MDIWNDSTYLE_H

#include <QProxyStyle>

class QStyleOptionTitleBar;

// The application's style: Fusion, except for popup-menu items and MDI
// sub-window title bars, which it draws itself.
class MdiWndStyle : public QProxyStyle
{
public:
    MdiWndStyle();
    ~MdiWndStyle() override;

    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option,
                            QPainter *painter, const QWidget *widget = nullptr) const override;

    static QPixmap tintedPixmap(const QString &fileName, const QColor &color, int rotation);

private:
    void drawMenuItem(const QStyleOption *option, QPainter *painter, const QWidget *widget) const;
    void drawTitleBar(const QStyleOptionComplex *option, QPainter *painter,
                      const QWidget *widget) const;
    void drawTitleButtonFrame(QPainter *painter, const QStyleOptionTitleBar *option,
                              const QRect &rect, bool hover, bool sunken) const;
};

#endif
