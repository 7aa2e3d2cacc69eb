#pragma once

// The keyboard focus ring of a window: a 2-pixel ring in the kit's focus
// colour (style sheet role "focus-ring") around the widget that has the
// keyboard focus. It shows while the keyboard steers, that is from start-up
// and after Tab, Shift+Tab or any key pressed outside a text box, and hides
// from the next mouse press on, so that the window looks to a mouse user as
// it always has. Every App has one; a tool only says, with ring_around and
// ring_inside, where it goes for widgets of its own.

#include <QFocusFrame>
#include <QPointer>

namespace tvbase::ui {

// A QFocusFrame, so that screen readers leave it out of the window's
// content; placed by its own rules rather than QFocusFrame's, which would
// cut off a ring around a widget that fills a scrolling view.
class FocusRing : public QFocusFrame {
  public:
    explicit FocusRing(QWidget* window);
    ~FocusRing() override;

    // While `focusable` has the focus, the ring goes around `host` (a text
    // area's outer box, say) instead.
    static void ring_around(QWidget* focusable, QWidget* host);
    // The ring goes just inside the widget's edge instead of around it: for
    // widgets that fill the width of a scrolling view.
    static void ring_inside(QWidget* widget);

    // The widget the ring is drawn around now, or null while it is hidden.
    QWidget* shown_around() const;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    void _follow(QWidget* focus);
    void _place();
    bool _moves_host(QObject* watched) const;

    QWidget* window_;
    QPointer<QWidget> host_;
    bool steering_ = true; // the keyboard steers until the first mouse press
};

} // namespace tvbase::ui
