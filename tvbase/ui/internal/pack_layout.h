#pragma once

// A layout that packs its items one after another along one axis, each at
// its natural length in the order they were added, and gives the length left
// over to the one expanding item. When the space is too short, the items
// added last lose their length first, down to nothing: they are cut off
// rather than squeezed, and the pack reports no minimum length along its axis.
// Across the axis a vertical pack fills the width; a horizontal pack centres
// each item at its natural height.

#include <QLayout>

#include <vector>

namespace tvbase::ui {

class PackLayout : public QLayout {
  public:
    explicit PackLayout(Qt::Orientation axis, QWidget* parent = nullptr);
    ~PackLayout() override;
    PackLayout(const PackLayout&) = delete;
    PackLayout& operator=(const PackLayout&) = delete;

    // Appends `widget`; an expanding widget gets at least its minimum length.
    void pack(QWidget* widget, bool expand = false);
    // Appends empty space of `length` pixels; an expanding gap starts at zero.
    void pack_gap(int length, bool expand = false);

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;
    Qt::Orientations expandingDirections() const override;

  private:
    struct Item {
        QLayoutItem* item;
        bool expand;
    };
    void append(QLayoutItem* item, bool expand);
    int along(const QSize& size) const;
    int across(const QSize& size) const;
    QSize oriented(int along_length, int across_length) const;
    QSize with_margins(QSize size) const;
    std::vector<int> lengths(int room) const;

    Qt::Orientation axis_;
    std::vector<Item> items_;
};

} // namespace tvbase::ui
