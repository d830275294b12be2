#pragma once
// Qt's own user-facing texts (a line edit's context menu, standard buttons,
// a spin box's menu) in Portuguese and Spanish, so that a session shows none
// of Qt's English in those languages. The library's language dispatcher
// selects them: 1 Portuguese, 2 Spanish, 3 Qt's own English.
namespace ui {

void UseQtTexts(int language);

}  // namespace ui
