#include "platform/ui/named_datasets.h"

#include <QObject>
#include <QWidget>

#include <algorithm>

#include "platform/db/dataset.h"

namespace ui {
namespace {

constexpr const char kHolderName[] = "ui_exposedDatasets";

// Child of the window holding the list; it dies with the window, and a
// dataset that dies first takes itself off the list.
class Holder : public QObject {
 public:
  explicit Holder(QObject* parent) : QObject(parent) { setObjectName(kHolderName); }
  ~Holder() override {
    for (const Entry& e : entries_) e.dataset->RemoveObserver(e.observer);
  }

  void Add(db::Dataset& dataset) {
    for (const Entry& e : entries_)
      if (e.dataset == &dataset) return;
    db::Dataset* d = &dataset;
    const int observer = dataset.AddObserver([this, d](db::DataEvent event, int) {
      if (event != db::DataEvent::Destroyed) return;
      entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                    [d](const Entry& e) { return e.dataset == d; }),
                     entries_.end());
    });
    entries_.push_back({d, observer});
  }

  std::vector<db::Dataset*> List() const {
    std::vector<db::Dataset*> out;
    for (const Entry& e : entries_) out.push_back(e.dataset);
    return out;
  }

 private:
  struct Entry {
    db::Dataset* dataset;
    int observer;
  };
  std::vector<Entry> entries_;
};

Holder* HolderOf(const QWidget* window) {
  if (window == nullptr) return nullptr;
  return dynamic_cast<Holder*>(window->findChild<QObject*>(kHolderName, Qt::FindDirectChildrenOnly));
}

}  // namespace

void ExposeDataset(QWidget* window, db::Dataset& dataset) {
  if (window == nullptr) return;
  Holder* holder = HolderOf(window);
  if (holder == nullptr) holder = new Holder(window);
  holder->Add(dataset);
}

std::vector<db::Dataset*> ExposedDatasets(const QWidget* window) {
  const Holder* holder = HolderOf(window);
  return holder == nullptr ? std::vector<db::Dataset*>{} : holder->List();
}

}  // namespace ui
