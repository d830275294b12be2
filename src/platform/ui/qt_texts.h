#pragma once
// Qt's own user-facing texts (a line edit's context menu, standard buttons,
// a spin box's menu) in Portuguese, so that a Portuguese session shows no
// English from the toolkit. The library's language dispatcher turns them
// on for language 1 and off for the others.
namespace ui {

void UseQtPortuguese(bool on);

}  // namespace ui
