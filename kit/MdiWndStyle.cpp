/*
 * Paints menu entries and title bars itself and hands the other controls to Qt's Fusion style.
 * drawControl and drawComplexControl pick out these two cases. drawTitleBar paints background,
 * frame and title first and then the buttons the option asks for, with drawTitleButtonFrame for
 * their common frame and tintedPixmap for the shade arrows. Rectangles, metrics and standard icons
 * are asked of proxy(), so a style wrapped around this one can still change them. drawMenuItem and
 * drawTitleBar save the painter and restore it before they return, while tintedPixmap keeps its
 * results in QPixmapCache.
 */
#include "MdiWndStyle.h"

#include <QComboBox>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPixmapCache>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTransform>

namespace {

// Fixed colour of an active title bar. Its background, frame and top highlight are derived from
// it, so they do not follow the palette.
const QColor titleAccent(0, 149, 233);

// The context-help glyph, drawn with the title bar's glyph colour.
const char *const contextHelpRows[10] = {"  +####+  ", " ###  ### ", " ##    ## ", "     +##+ ",
                                         "    +##   ", "    ##    ", "    ##    ", "          ",
                                         "    ##    ", "    ##    "};

// Turns the character rows into a 10 by 10 image: '#' is the full glyph colour, '+' the same
// colour at half opacity to soften the edges, and a space is transparent.
QImage contextHelpImage(const QColor &glyph)
{
    QImage image(10, 10, QImage::Format_Indexed8);
    QColor half = glyph;
    half.setAlpha(128);
    // The table has to be set before the pixels, because setPixel on an indexed image takes an
    // index into it and refuses one that is out of range.
    image.setColorTable({qRgba(0, 0, 0, 0), glyph.rgba(), half.rgba()});
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
            const char c = contextHelpRows[y][x];
            image.setPixel(x, y, c == '#' ? 1 : c == '+' ? 2 : 0);
        }
    return image;
}

QColor highlightedOutline(const QPalette &palette)
{
    // darker(125) divides the brightness by 1.25. A highlight of value 255 becomes 204, which is
    // above 160, and is rebuilt at lightness 160; one of value 190 becomes 152 and stays as it is.
    QColor outline = palette.highlight().color().darker(125);
    if (outline.value() > 160)
        outline.setHsl(outline.hue(), outline.saturation(), 160);
    return outline;
}

QColor outlineColor(const QPalette &palette)
{
    // Over a textured window the outline is translucent black, so the texture shows through it
    // instead of being covered by a flat colour.
    if (palette.window().style() == Qt::TexturePattern)
        return QColor(0, 0, 0, 160);
    return palette.base().color().darker(140);
}

QColor darkColor(const QPalette &palette)
{
    const QColor button = palette.button().color();
    QColor dark;
    // Keeps hue and saturation and takes 70 percent of the brightness, so value 240 becomes 168. A
    // grey button has hue -1, which setHsv accepts as colourless.
    dark.setHsv(button.hue(), qMin(255, button.saturation()), qMin(255, int(button.value() * 0.7)));
    return dark;
}

// Divides by 255 with rounding, using shifts alone. For 255 * 255 = 65025 it computes (65025 + 254
// + 128) >> 8 = 255, and for 255 * 128 = 32640 it computes (32640 + 127 + 128) >> 8 = 128.
inline int div255(int v)
{
    return (v + (v >> 8) + 128) >> 8;
}

// Draws the maximise glyph: a window outline with a thicker top edge.
void drawWindowGlyph(QPainter *painter, const QRect &r, const QColor &color)
{
    painter->setPen(color);
    // With a one-pixel pen drawRect covers one pixel more than the rectangle's width and height,
    // so the rectangle is shrunk by one to keep the outline inside r.
    painter->drawRect(r.adjusted(0, 0, -1, -1));
    painter->drawLine(r.left() + 1, r.top() + 1, r.right() - 1, r.top() + 1);
    const QPoint corners[4] = {r.topLeft(), r.topRight(), r.bottomLeft(), r.bottomRight()};
    painter->drawPoints(corners, 4);
}

} // namespace

MdiWndStyle::MdiWndStyle() : QProxyStyle()
{
    // The proxy style takes ownership of the created style. Without this call it would wrap the
    // platform's default style, and the controls passed on would look different from one desktop
    // to another.
    setBaseStyle(QStyleFactory::create(QStringLiteral("Fusion")));
}

MdiWndStyle::~MdiWndStyle() = default;

void MdiWndStyle::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                              const QWidget *widget) const
{
    if (element == CE_MenuItem)
        drawMenuItem(option, painter, widget);
    else
        QProxyStyle::drawControl(element, option, painter, widget);
}

void MdiWndStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex *option,
                                     QPainter *painter, const QWidget *widget) const
{
    if (control == CC_TitleBar)
        drawTitleBar(option, painter, widget);
    else
        QProxyStyle::drawComplexControl(control, option, painter, widget);
}

// Paints one entry from back to front: highlight, check mark, icon, text with shortcut, submenu
// arrow. A separator is finished early. Rectangles are worked out for left-to-right layout and
// mirrored through visualRect, so a new part needs the same treatment to appear correctly in
// right-to-left menus.
void MdiWndStyle::drawMenuItem(const QStyleOption *option, QPainter *painter,
                               const QWidget *widget) const
{
    const auto *menuItem = qstyleoption_cast<const QStyleOptionMenuItem *>(option);
    // Leaves before save(), so nothing has to be undone. Any return added after save() needs its
    // own restore(), as the separator branch has.
    if (!menuItem)
        return;
    painter->save();
    const QRect rect = menuItem->rect;
    const QPalette &palette = menuItem->palette;

    if (menuItem->menuItemType == QStyleOptionMenuItem::Separator) {
        const int margin = 5;
        int textWidth = 0;
        if (!menuItem->text.isEmpty()) {
            painter->setFont(menuItem->font);
            proxy()->drawItemText(painter, rect.adjusted(margin, 0, -margin, 0),
                                  Qt::AlignLeft | Qt::AlignVCenter, palette,
                                  menuItem->state & State_Enabled, menuItem->text, QPalette::Text);
            // The line starts after the heading: for text 40 pixels wide this is 45, and the line
            // begins 50 pixels from the left edge. In a right-to-left menu the same amount is
            // taken off the right end instead. Without text it stays 0 and the line spans the
            // entry between the margins.
            textWidth = menuItem->fontMetrics.horizontalAdvance(menuItem->text) + margin;
        }
        painter->setPen(QColor(0, 0, 0, 60).lighter(106));
        const bool reverse = menuItem->direction == Qt::RightToLeft;
        painter->drawLine(rect.left() + margin + (reverse ? 0 : textWidth), rect.center().y(),
                          rect.right() - margin - (reverse ? textWidth : 0), rect.center().y());
        painter->restore();
        return;
    }

    const bool enabled = menuItem->state & State_Enabled;
    const bool selected = (menuItem->state & State_Selected) && enabled;
    if (selected) {
        painter->fillRect(rect, palette.highlight().color());
        painter->setPen(highlightedOutline(palette));
        // Moving the edges in by half a pixel centres the pen on the entry's own border pixels.
        // Drawn on the plain rectangle, the right and bottom lines would fall one pixel outside.
        painter->drawRect(QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5));
    }

    // Entries of a combo box's list reserve no column for check marks. They are known either by
    // the widget being the combo box itself or by a property on the style object, for popups where
    // the widget is something else.
    const bool ignoreCheckMark =
        qobject_cast<const QComboBox *>(widget) ||
        (option->styleObject && option->styleObject->property("_q_isComboBoxPopupItem").toBool());
    const bool checkable = menuItem->checkType != QStyleOptionMenuItem::NotCheckable;
    const bool checked = menuItem->checked;
    const bool sunken = menuItem->state & State_Sunken;

    // Uses the widest icon of the whole menu, and at least 20 pixels, so the texts of entries with
    // and without icons start at the same place.
    int checkColumn = qMax(menuItem->maxIconWidth, 20);
    if (!ignoreCheckMark) {
        const QRect checkRect = visualRect(menuItem->direction, rect,
                                           QRect(rect.left() + 7, rect.center().y() - 6, 14, 14));
        if (checkable) {
            // Exclusive entries get a dot, drawn when checked or pressed; the 14-pixel square less
            // 4 on each side leaves a 6-pixel circle. Others get a check box, but not when they
            // have an icon: there the checked state is shown by a sunken panel behind the icon,
            // further down.
            if (menuItem->checkType & QStyleOptionMenuItem::Exclusive) {
                if (checked || sunken) {
                    painter->setRenderHint(QPainter::Antialiasing);
                    painter->setPen(Qt::NoPen);
                    painter->setBrush(!enabled   ? palette.text()
                                      : selected ? palette.highlightedText()
                                                 : palette.buttonText());
                    painter->drawEllipse(checkRect.adjusted(4, 4, -4, -4));
                }
            } else if (menuItem->icon.isNull()) {
                QStyleOptionButton box;
                // Copies just the part common to all style options, such as state, palette and
                // direction. The rectangle is then replaced, and State_On is added because the
                // menu option tells its checked state in a separate field.
                box.QStyleOption::operator=(*option);
                box.rect = checkRect;
                if (checked)
                    box.state |= State_On;
                proxy()->drawPrimitive(PE_IndicatorCheckBox, &box, painter, widget);
            }
        }
    } else {
        // Without an icon the column vanishes, and the text of a combo box entry starts 7 pixels
        // from the left edge.
        checkColumn = menuItem->icon.isNull() ? 0 : menuItem->maxIconWidth;
    }

    const QRect iconCell = visualRect(menuItem->direction, rect,
                                      QRect(rect.x() + 4, rect.y(), checkColumn, rect.height()));
    if (!menuItem->icon.isNull()) {
        const QIcon::Mode mode = !enabled   ? QIcon::Disabled
                                 : selected ? QIcon::Active
                                            : QIcon::Normal;
        const int smallIcon = proxy()->pixelMetric(PM_SmallIconSize, option, widget);
        QSize iconSize(smallIcon, smallIcon);
        if (const auto *combo = qobject_cast<const QComboBox *>(widget))
            iconSize = combo->iconSize();
        const QPixmap pixmap =
            menuItem->icon.pixmap(iconSize, painter->device()->devicePixelRatio(), mode,
                                  checked ? QIcon::On : QIcon::Off);
        // The pixmap's size is in device pixels while the painter works in logical ones: 32 by 32
        // at a ratio of 2 takes up 16 by 16 here. Without the division the icon would be off
        // centre on a scaled screen.
        QRect pixmapRect(QPoint(0, 0), pixmap.size() / pixmap.devicePixelRatio());
        pixmapRect.moveCenter(iconCell.center());
        painter->setPen(palette.text().color());
        if (!ignoreCheckMark && checkable && checked) {
            // Works on a copy, as the option belongs to the caller. On a selected entry the
            // panel's button colour is an even mix of window and highlight: reds of 240 and 40
            // give 120 + 20 = 140.
            QStyleOption panel = *option;
            panel.rect = iconCell;
            panel.state |= State_Sunken;
            if (option->state & State_Selected) {
                const QColor a = palette.window().color();
                const QColor b = palette.highlight().color();
                panel.palette.setColor(QPalette::Button,
                                       QColor(a.red() * 50 / 100 + b.red() * 50 / 100,
                                              a.green() * 50 / 100 + b.green() * 50 / 100,
                                              a.blue() * 50 / 100 + b.blue() * 50 / 100));
            }
            proxy()->drawPrimitive(PE_PanelButtonCommand, &panel, painter, widget);
        }
        painter->drawPixmap(pixmapRect.topLeft(), pixmap);
    }

    // Disabled entries are plain grey in every theme, without an etched copy.
    QColor textColor = selected ? palette.highlightedText().color() : palette.text().color();
    if (!enabled)
        textColor = Qt::gray;
    painter->setPen(textColor);

    // The label ends where the space reserved for shortcuts begins. In an entry 200 wide at x 0,
    // with a 20-pixel check column and 50 reserved, the offset is 27 and the width 200 - 27 - 15 -
    // 50 + 1 = 109, so the label covers 27 to 135 and the shortcut runs from 135 to 199.
    const int offset = checkColumn + 7;
    const QRect textRect(rect.x() + offset, rect.y() + 8,
                         rect.width() - offset - 15 - menuItem->reservedShortcutWidth + 1,
                         rect.height() - 16);
    const QRect visualText = visualRect(menuItem->direction, rect, textRect);
    QString text = menuItem->text;
    if (!text.isEmpty()) {
        painter->save();
        int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic | Qt::TextDontClip |
                    Qt::TextSingleLine;
        // The flag hides the underline of the access key. TextShowMnemonic stays set, so the
        // ampersand is still treated as a marker and not printed.
        if (!proxy()->styleHint(SH_UnderlineShortcut, menuItem, widget))
            flags |= Qt::TextHideMnemonic;
        // Label and shortcut come as one string split by a tab, as in "Open\tCtrl+O". The shortcut
        // is drawn before the entry's font is set, so the bold weight of a default entry affects
        // the label alone.
        const int tab = text.indexOf(QLatin1Char('\t'));
        if (tab >= 0) {
            const QRect shortcutRect =
                visualRect(menuItem->direction, rect,
                           QRect(textRect.topRight(), QPoint(rect.right(), textRect.bottom())));
            painter->drawText(shortcutRect, flags, text.mid(tab + 1));
            text = text.left(tab);
        }
        QFont font = menuItem->font;
        font.setPointSizeF(QFontInfo(menuItem->font).pointSizeF());
        if (menuItem->menuItemType == QStyleOptionMenuItem::DefaultItem)
            font.setWeight(QFont::Bold);
        painter->setFont(font);
        painter->drawText(visualText, flags, text);
        painter->restore();
    }

    if (menuItem->menuItemType == QStyleOptionMenuItem::SubMenu) {
        // The arrow is a square sized from the entry's height: for 24 pixels it is (24 - 4) / 2 =
        // 10, placed 3 pixels from the right edge and 7 from the top.
        const int dim = (rect.height() - 4) / 2;
        const PrimitiveElement arrow =
            menuItem->direction == Qt::RightToLeft ? PE_IndicatorArrowLeft : PE_IndicatorArrowRight;
        const int xpos = rect.left() + rect.width() - 3 - dim;
        QStyleOptionMenuItem arrowOption = *menuItem;
        arrowOption.rect =
            visualRect(menuItem->direction, rect,
                       QRect(xpos, rect.top() + rect.height() / 2 - dim / 2, dim, dim));
        // Reduces the state to enabled or nothing, so selection does not reach the arrow as a
        // state; the next step passes it on as a colour in the palette copy.
        arrowOption.state = enabled ? State_Enabled : State_None;
        if (selected)
            arrowOption.palette.setColor(QPalette::WindowText,
                                         arrowOption.palette.highlightedText().color());
        proxy()->drawPrimitive(arrow, &arrowOption, painter, widget);
    }
    painter->restore();
}

// Paints a title bar in layers, so the order matters: the gradient first, then the frame over its
// edges, the title, and at last the buttons. A button appears when the option lists its
// sub-control, the window flags allow it, the window state calls for it where that matters, and
// its rectangle is not empty.
void MdiWndStyle::drawTitleBar(const QStyleOptionComplex *option, QPainter *painter,
                               const QWidget *widget) const
{
    const auto *titleBar = qstyleoption_cast<const QStyleOptionTitleBar *>(option);
    if (!titleBar)
        return;
    painter->save();
    const QRect r = option->rect;
    const QPalette &palette = option->palette;
    // titleBarState holds two kinds of bits together: the style's State_Active, tested here, and
    // the Qt window states such as minimised and maximised, tested for the buttons below.
    const bool active = titleBar->titleBarState & State_Active;

    const QColor frameBorder = active ? titleAccent.darker(180) : outlineColor(palette).darker(110);
    const QColor topHighlight =
        active ? titleAccent.lighter(120) : palette.window().color().lighter(120);
    const QColor glyph = active ? QColor(Qt::white) : QColor(Qt::black);

    const QColor titleColor = active ? titleAccent : palette.window().color();
    QLinearGradient gradient(r.center().x(), r.top(), r.center().x(), r.bottom());
    gradient.setColorAt(0, titleColor.lighter(114));
    gradient.setColorAt(0.5, titleColor.lighter(102));
    // The stops at 0.5 and 0.51 lie almost on each other, so the colour jumps from lighter to
    // darker at mid height and gives a glossy look instead of one smooth run.
    gradient.setColorAt(0.51, titleColor.darker(104));
    gradient.setColorAt(1, titleColor);
    painter->fillRect(r.adjusted(1, 1, -1, 0), gradient);

    // Frame with cut top corners.
    painter->setPen(frameBorder);
    const int left = r.left(), top = r.top(), right = r.right(), bottom = r.bottom();
    // The top line stops 5 pixels short of both corners and the side lines start 4 pixels down.
    // The single points below fill the steps between them, and so the two sets must be changed
    // together.
    const QLine frameLines[4] = {
        QLine(left + 5, top, right - 5, top), QLine(left, top + 4, left, bottom),
        QLine(right, top + 4, right, bottom), QLine(right, bottom, left, bottom)};
    painter->drawLines(frameLines, 4);
    const QPoint framePoints[10] = {QPoint(left + 4, top + 1),  QPoint(left + 3, top + 1),
                                    QPoint(left + 2, top + 2),  QPoint(left + 1, top + 3),
                                    QPoint(left + 1, top + 4),  QPoint(right - 3, top + 1),
                                    QPoint(right - 4, top + 1), QPoint(right - 2, top + 2),
                                    QPoint(right - 1, top + 3), QPoint(right - 1, top + 4)};
    painter->drawPoints(framePoints, 10);
    painter->setPen(topHighlight);
    painter->drawLine(left + 6, top + 1, right - 6, top + 1);

    // Title.
    const QRect labelRect =
        proxy()->subControlRect(CC_TitleBar, titleBar, SC_TitleBarLabel, widget);
    // Shortened with the metrics of the painter's current font, the one the title is then drawn
    // in. The 14 pixels taken off keep the text clear of the label's ends.
    const QString title =
        painter->fontMetrics().elidedText(titleBar->text, Qt::ElideRight, labelRect.width() - 14);
    const QTextOption centred(Qt::AlignHCenter | Qt::AlignVCenter);
    if (active) {
        // An active title is drawn twice: black, one pixel right and down, as a shadow, then white
        // on top.
        painter->setPen(Qt::black);
        painter->drawText(QRectF(labelRect.translated(1, 1)), title, centred);
        painter->setPen(Qt::white);
        painter->drawText(QRectF(labelRect), title, centred);
    } else {
        painter->setPen(palette.text().color());
        painter->drawText(QRectF(labelRect), title, centred);
    }

    const auto buttonRect = [&](SubControl sc) {
        return proxy()->subControlRect(CC_TitleBar, titleBar, sc, widget);
    };
    const auto isHover = [&](SubControl sc) {
        // Both conditions are needed: the state bits speak for the title bar as a whole, and
        // activeSubControls tells which button is meant.
        return (titleBar->activeSubControls & sc) && (titleBar->state & State_MouseOver);
    };
    const auto isSunken = [&](SubControl sc) {
        return (titleBar->activeSubControls & sc) && (titleBar->state & State_Sunken);
    };
    const auto usable = [](const QRect &rect) {
        // An empty QRect has its right edge left of its left one, as a default one with left 0 and
        // right -1. Such a button is skipped instead of being painted inside out.
        return rect.left() <= rect.right() && rect.top() <= rect.bottom();
    };
    const Qt::WindowFlags flags = titleBar->titleBarFlags;
    const int state = titleBar->titleBarState;
    const int margin = 5;

    // Minimise.
    if ((titleBar->subControls & SC_TitleBarMinButton) && (flags & Qt::WindowMinimizeButtonHint) &&
        !(state & Qt::WindowMinimized)) {
        const QRect b = buttonRect(SC_TitleBarMinButton);
        if (usable(b)) {
            drawTitleButtonFrame(painter, titleBar, b, isHover(SC_TitleBarMinButton),
                                 isSunken(SC_TitleBarMinButton));
            const QRect icon = b.adjusted(margin, margin, -margin, -margin);
            const int cx = icon.center().x(), cy = icon.center().y();
            painter->setPen(glyph);
            // Two lines and two end strokes form a solid bar 8 pixels wide, from cx - 3 to cx + 4,
            // and 2 pixels high, just below the middle.
            painter->drawLine(cx - 2, cy + 3, cx + 3, cy + 3);
            painter->drawLine(cx - 2, cy + 4, cx + 3, cy + 4);
            painter->drawLine(cx - 3, cy + 3, cx - 3, cy + 4);
            painter->drawLine(cx + 4, cy + 3, cx + 4, cy + 4);
        }
    }
    // Maximise.
    if ((titleBar->subControls & SC_TitleBarMaxButton) && (flags & Qt::WindowMaximizeButtonHint) &&
        !(state & Qt::WindowMaximized)) {
        const QRect b = buttonRect(SC_TitleBarMaxButton);
        if (usable(b)) {
            drawTitleButtonFrame(painter, titleBar, b, isHover(SC_TitleBarMaxButton),
                                 isSunken(SC_TitleBarMaxButton));
            // With the margin of 5, a 20-pixel button leaves a 10-pixel glyph.
            drawWindowGlyph(painter, b.adjusted(margin, margin, -margin, -margin), glyph);
        }
    }
    // Close.
    if ((titleBar->subControls & SC_TitleBarCloseButton) && (flags & Qt::WindowSystemMenuHint)) {
        // This button depends on the system menu flag, so a window without that flag shows neither
        // its close button nor its menu icon.
        const QRect b = buttonRect(SC_TitleBarCloseButton);
        if (usable(b)) {
            drawTitleButtonFrame(painter, titleBar, b, isHover(SC_TitleBarCloseButton),
                                 isSunken(SC_TitleBarCloseButton));
            const QRect i = b.adjusted(margin, margin, -margin, -margin);
            const int l = i.left(), t = i.top(), rr = i.right(), bb = i.bottom();
            painter->setPen(glyph);
            // These lines run one pixel to either side of the two diagonals. The corner points and
            // the diagonals themselves, drawn after them, fill the strokes to an even thickness.
            const QLine cross[4] = {QLine(l + 1, t, rr, bb - 1), QLine(l, t + 1, rr - 1, bb),
                                    QLine(rr - 1, t, l, bb - 1), QLine(rr, t + 1, l + 1, bb)};
            painter->drawLines(cross, 4);
            const QPoint corners[4] = {QPoint(rr, t), QPoint(l, t), QPoint(rr, bb), QPoint(l, bb)};
            painter->drawPoints(corners, 4);
            painter->drawLine(l + 1, t + 1, rr - 1, bb - 1);
            painter->drawLine(l + 1, bb - 1, rr - 1, t + 1);
        }
    }
    // Restore: two overlapping windows.
    if ((titleBar->subControls & SC_TitleBarNormalButton) &&
        (((flags & Qt::WindowMinimizeButtonHint) && (state & Qt::WindowMinimized)) ||
         ((flags & Qt::WindowMaximizeButtonHint) && (state & Qt::WindowMaximized)))) {
        // Restore is drawn when the window is minimised or maximised and has the matching button
        // flag, which is just when that button is left out above. A minimised window can therefore
        // show restore and maximise together.
        const QRect b = buttonRect(SC_TitleBarNormalButton);
        if (usable(b)) {
            drawTitleButtonFrame(painter, titleBar, b, isHover(SC_TitleBarNormalButton),
                                 isSunken(SC_TitleBarNormalButton));
            const QRect icon = b.adjusted(margin, margin, -margin, -margin);
            // Front and back are the same size, with the front 3 pixels lower and the back 3
            // pixels further right. In a 10-pixel icon both are 7 by 7.
            const QRect front = icon.adjusted(0, 3, -3, 0);
            drawWindowGlyph(painter, front, glyph);
            const QRect back = icon.adjusted(3, 0, 0, -3);
            painter->save();
            // Cuts the front window out of the clip, so the back one's lines do not show through
            // it. The inner save and restore bring back the former clip for the buttons that
            // follow.
            painter->setClipRegion(QRegion(back) - QRegion(front));
            drawWindowGlyph(painter, back, glyph);
            painter->restore();
        }
    }
    // Context help.
    if ((titleBar->subControls & SC_TitleBarContextHelpButton) &&
        (flags & Qt::WindowContextHelpButtonHint)) {
        const QRect b = buttonRect(SC_TitleBarContextHelpButton);
        if (usable(b)) {
            drawTitleButtonFrame(painter, titleBar, b, isHover(SC_TitleBarContextHelpButton),
                                 isSunken(SC_TitleBarContextHelpButton));
            painter->save();
            painter->setRenderHint(QPainter::SmoothPixmapTransform);
            // The image is scaled to the button less 4 pixels on each side. It keeps its own 10 by
            // 10 size in an 18-pixel button, and smooth scaling helps at other sizes.
            painter->drawImage(b.adjusted(4, 4, -4, -4), contextHelpImage(glyph));
            painter->restore();
        }
    }
    // Shade and unshade: a pure blue arrow, which the tint turns into the
    // glyph colour (Qt's own arrow images are full-colour icons that keep
    // their colours through the tint).
    static const QString arrow = QStringLiteral(":/gfx/shadearrow.png");
    const struct
    {
        SubControl control;
        // One picture serves both buttons, turned by 180 degrees for unshade.
        int rotation;
    } shades[2] = {{SC_TitleBarShadeButton, 0}, {SC_TitleBarUnshadeButton, 180}};
    for (const auto &shade : shades) {
        if (!(titleBar->subControls & shade.control) || !(flags & Qt::WindowShadeButtonHint))
            continue;
        const QRect b = buttonRect(shade.control);
        if (!usable(b))
            continue;
        drawTitleButtonFrame(painter, titleBar, b, isHover(shade.control), isSunken(shade.control));
        // The pixmap is stretched to the target rectangle, which is kept flatter than it is wide
        // by the larger margins at top and bottom.
        painter->drawPixmap(b.adjusted(5, 7, -5, -7), tintedPixmap(arrow, glyph, shade.rotation));
    }
    // System menu: the window's icon, or the standard menu icon.
    if ((titleBar->subControls & SC_TitleBarSysMenu) && (flags & Qt::WindowSystemMenuHint)) {
        const QRect b = buttonRect(SC_TitleBarSysMenu);
        if (usable(b)) {
            if (!titleBar->icon.isNull()) {
                titleBar->icon.paint(painter, b, Qt::AlignCenter, QIcon::Normal, QIcon::Off);
            } else {
                const QPixmap pm =
                    proxy()->standardIcon(SP_TitleBarMenuButton, titleBar, widget).pixmap(16, 16);
                proxy()->drawItemPixmap(painter, b, Qt::AlignCenter, pm);
            }
        }
    }
    painter->restore();
}

// Paints the background and border shared by the title buttons. It does not save the painter and
// leaves a gradient pen set, so a caller has to set its own pen before drawing a glyph. It also
// draws a shade line one pixel right of and one below rect, which needs that room.
void MdiWndStyle::drawTitleButtonFrame(QPainter *painter, const QStyleOptionTitleBar *option,
                                       const QRect &rect, bool hover, bool sunken) const
{
    const QColor highlight = option->palette.highlight().color();
    const bool active = option->titleBarState & State_Active;
    // Pressed is tested before hover, because a pressed button normally has the mouse over it as
    // well.
    if (sunken)
        painter->fillRect(rect.adjusted(1, 1, -1, -1), highlight.darker(120));
    else if (hover)
        painter->fillRect(rect.adjusted(1, 1, -1, -1), QColor(255, 255, 255, 20));

    const QColor edge = sunken ? highlight.darker(130) : QColor(255, 255, 255, 60);
    const int l = rect.left(), t = rect.top(), r = rect.right(), b = rect.bottom();

    painter->setPen(active ? highlight.darker(180) : darkColor(option->palette).darker(110));
    // The lines stop 2 pixels short of the corners, and one point set inwards at each corner joins
    // them into a rounded outline.
    const QLine border[4] = {QLine(l + 2, t, r - 2, t), QLine(l + 2, b, r - 2, b),
                             QLine(l, t + 2, l, b - 2), QLine(r, t + 2, r, b - 2)};
    painter->drawLines(border, 4);
    const QPoint corners[4] = {QPoint(l + 1, t + 1), QPoint(r - 1, t + 1), QPoint(l + 1, b - 1),
                               QPoint(r - 1, b - 1)};
    painter->drawPoints(corners, 4);

    painter->setPen(edge);
    painter->drawLine(l + 2, t + 1, r - 2, t + 1);
    painter->drawLine(l + 1, t + 2, l + 1, b - 2);

    QLinearGradient gradient(rect.center().x(), t, rect.center().x(), b);
    gradient.setColorAt(0, QColor(0, 0, 0, 40));
    gradient.setColorAt(1, QColor(255, 255, 255, 60));
    // A pen with a gradient brush lets the outer right edge fade from faint black at the top to
    // faint white at the bottom. The line under the button lies past the gradient's end and takes
    // its last colour.
    painter->setPen(QPen(QBrush(gradient), 1));
    painter->drawLine(r + 1, t + 2, r + 1, b - 2);
    painter->drawPoint(r, t + 1);
    painter->drawLine(l + 2, b + 1, r - 2, b + 1);
    painter->drawPoint(l + 1, b);
    painter->drawPoint(r - 1, b);
    painter->drawPoint(r, b - 1);
}

// Returns the picture recoloured and turned, from the cache when it is there and otherwise built
// and stored. The key holds the file name, the colour and the rotation; anything else that came to
// affect the result would have to join it, or a wrong picture would be returned.
QPixmap MdiWndStyle::tintedPixmap(const QString &fileName, const QColor &color, int rotation)
{
    // The colour goes into the key byte by byte from the least significant
    // one, low nibble first.
    const QRgb rgba = color.rgba();
    QString hex;
    // The colour 0xff123456 gives "654321ff": byte 56 as "65", 34 as "43", 12 as "21", then ff.
    for (int byte = 0; byte < 4; ++byte) {
        const uint value = (rgba >> (8 * byte)) & 0xFF;
        hex += QLatin1Char("0123456789abcdef"[value & 0xF]);
        hex += QLatin1Char("0123456789abcdef"[value >> 4]);
    }
    const QString key = QStringLiteral("$qt_ia-") + fileName + hex + QString::number(rotation);
    QPixmap pixmap;
    if (QPixmapCache::find(key, &pixmap))
        return pixmap;

    // The conversion makes a pixel one 32-bit value, which the QRgb cast below relies on. If the
    // file cannot be loaded the image is null with no rows, the loops do nothing, and a null
    // pixmap comes back.
    QImage image = QImage(fileName).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int sr = qRed(rgba), sg = qGreen(rgba), sb = qBlue(rgba), sa = qAlpha(rgba);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = line[x];
            // How much blue exceeds red decides how much tint a pixel takes; green is the base
            // that stays. Opaque pure blue has d = 255 and g = 0 and becomes the colour itself,
            // while a grey of 100 has d = 0 and stays at 100.
            const int d = qBlue(pixel) - qRed(pixel);
            const int g = qGreen(pixel);
            const int alpha = div255(qAlpha(pixel) * sa) & 0xFF;
            // In a premultiplied image no channel may exceed alpha, so each is capped by it.
            // Half-transparent blue (0, 0, 128, alpha 128) tinted white gives div255(255 * 128) =
            // 128 in all channels, still within alpha.
            const int red = qMin(alpha, (g + div255(sr * d)) & 0xFF);
            const int green = qMin(alpha, (g + div255(sg * d)) & 0xFF);
            const int blue = qMin(alpha, (g + div255(sb * d)) & 0xFF);
            line[x] = qRgba(red, green, blue, alpha);
        }
    }
    if (rotation != 0) {
        QTransform transform;
        transform.translate(-image.width() / 2.0, -image.height() / 2.0);
        transform.rotate(rotation);
        transform.translate(image.width() / 2.0, image.height() / 2.0);
        // QImage::transformed makes up for any shift in the matrix and returns an image that just
        // holds the turned one, so a half turn keeps the size.
        image = image.transformed(transform);
    }
    pixmap = QPixmap::fromImage(image);
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}
