#pragma once
// A standalone header bar: sections laid left to right, each with a text,
// a width kept between its minimum and maximum, and optionally bold text.
// Windows set them from code (a section may be narrowed to one pixel);
// the user may drag a section's right edge unless resizing is off or the
// section's minimum equals its maximum.
#include <QString>
#include <QWidget>
#include <vector>

namespace widgets {

class HeaderBar : public QWidget {
  Q_OBJECT

 public:
  struct Section {
    QString text;
    int width = 100;
    int min_width = 0;
    int max_width = 0;  // 0: no maximum
    bool bold = false;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
  };

  explicit HeaderBar(QWidget* parent = nullptr, const QString& name = {});

  // Sections as given; each width is brought within its limits.
  void SetSections(std::vector<Section> sections);
  int AddSection(Section section);  // returns its index
  int Count() const { return static_cast<int>(sections_.size()); }
  // Throws std::out_of_range naming the index when there is no such section.
  const Section& At(int index) const;

  void SetText(int index, const QString& text);
  void SetBold(int index, bool bold);
  // The width is clamped to the section's limits.
  void SetWidth(int index, int width);
  // A new minimum above the width widens the section; a maximum below it
  // narrows it. A minimum above the maximum raises the maximum with it.
  void SetMinWidth(int index, int width);
  void SetMaxWidth(int index, int width);  // 0: none

  // Left edge and width of a section, in widget coordinates.
  QRect SectionRect(int index) const;
  int TotalWidth() const;

  bool AllowResizing() const { return allow_resizing_; }
  void SetAllowResizing(bool allow);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 signals:
  void SectionResized(int index, int width);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  Section& Get(int index);
  static int Clamp(const Section& s, int width);
  bool Resizable(int index) const;
  // Section whose right edge is under x (within a few pixels), -1 if none.
  int EdgeAt(int x) const;
  void Changed(int index, int old_width);

  std::vector<Section> sections_;
  bool allow_resizing_ = true;
  int dragging_ = -1;
  int drag_origin_ = 0;
  int drag_start_width_ = 0;
};

}  // namespace widgets
