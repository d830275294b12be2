#pragma once
// Datasets of a window that no control shows (in-memory work tables, the
// originals kept for a comparison) made findable by their component name,
// so a scripted session can print them (`dataset MemOriginal_ICMS`).
// Datasets bound to grids and lookup combos are found without this.
#include <vector>

class QWidget;

namespace db {
class Dataset;
}

namespace ui {

// Lists `dataset` among `window`'s datasets until either goes away.
void ExposeDataset(QWidget* window, db::Dataset& dataset);
// The datasets exposed for `window`, in the order they were exposed.
std::vector<db::Dataset*> ExposedDatasets(const QWidget* window);

}  // namespace ui
