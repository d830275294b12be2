#include "platform/ui/named_datasets.h"

#include <QObject>
#include <QWidget>

#include <algorithm>

#include "platform/db/dataset.h"

namespace ui {
namespace {

constexpr const char kHolderName[] = "ui_exposedDatasets";

// Child of the window holding the list; it dies with the window, and a
// dataset that dies first drops out of the list (its link notices).
class Holder : public QObject {
 public:
  explicit Holder(QObject* parent) : QObject(parent) { setObjectName(kHolderName); }

  void Add(db::Dataset& dataset) {
    const std::vector<db::Dataset*> known = List();
    if (std::find(known.begin(), known.end(), &dataset) == known.end())
      links_.emplace_back(dataset, nullptr);
  }

  std::vector<db::Dataset*> List() const {
    std::vector<db::Dataset*> out;
    for (const db::ObserverLink& link : links_)
      if (link.Linked() != nullptr) out.push_back(link.Linked());
    return out;
  }

 private:
  std::vector<db::ObserverLink> links_;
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
