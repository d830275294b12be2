// Datasets a window exposes by name: listed once, in order, and dropped
// when the dataset goes before the window.
#include <gtest/gtest.h>

#include <QWidget>

#include <memory>

#include "platform/db/memtable.h"
#include "platform/ui/named_datasets.h"
#include "platform/ui/testing/scripted_gtest.h"

namespace {

using NamedDatasetsTest = ui::testing::ScriptedTest;

TEST_F(NamedDatasetsTest, ListedOnceInOrderAndDroppedWhenGone) {
  QWidget window;
  QWidget other;
  db::MemTable first;
  auto second = std::make_unique<db::MemTable>();
  EXPECT_TRUE(ui::ExposedDatasets(&window).empty());
  ui::ExposeDataset(&window, first);
  ui::ExposeDataset(&window, *second);
  ui::ExposeDataset(&window, first);
  EXPECT_EQ(ui::ExposedDatasets(&window), (std::vector<db::Dataset*>{&first, second.get()}));
  EXPECT_TRUE(ui::ExposedDatasets(&other).empty());
  second.reset();
  EXPECT_EQ(ui::ExposedDatasets(&window), (std::vector<db::Dataset*>{&first}));
}

}  // namespace
