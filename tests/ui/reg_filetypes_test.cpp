// The file-type choice as the options page and its dialog edit it.
#include "ui/reg_filetypes.h"

#include <gtest/gtest.h>

#include "ui/form_fixture.h"

namespace tw {
namespace {

class RegFiletypesTest : public FormTest {};

TEST_F(RegFiletypesTest, DialogShowsTheTypesOnlyWhileRegistrationIsOn) {
  struct TCase {
    uint32_t flags;
    TRegFiletypesChoice shown;
  };
  // Bit 0 is the registration switch and bits 1 to 3 are the three types in order: 0x0B is 1+2+8,
  // so the first and third show, while 0x0E lacks bit 0 and shows none despite its type bits.
  const TCase cases[] = {
      {0x07, {true, true, false}},
      {0x0B, {true, false, true}},
      {0x0E, {false, false, false}},  // switched off: nothing shows checked
  };
  for (const TCase& c : cases) {
    form().WindowSettings.RegFiletypes = c.flags;
    EXPECT_EQ(RegFiletypesChoice(form()), c.shown) << c.flags;
  }
}

TEST_F(RegFiletypesTest, OkTurnsRegistrationOnExactlyWhenATypeIsChecked) {
  struct TCase {
    TRegFiletypesChoice choice;
    uint32_t flags;
  };
  const TCase cases[] = {
      {{true, false, false}, 0x03},
      {{false, true, true}, 0x0D},
      {{false, false, false}, 0x00},
  };
  for (const TCase& c : cases) {
    // Each case starts from 0x07 with the box checked, so the flags come from the choice alone:
    // only the first type gives bit 0 plus bit 1, 0x03; an empty choice clears bit 0 and unchecks
    // the box.
    form().WindowSettings.RegFiletypes = 0x07;
    form().Common.SetChecked(TCommonBox::CBRegFiletypes, true);
    ApplyRegFiletypesChoice(form(), c.choice);
    EXPECT_EQ(form().WindowSettings.RegFiletypes, c.flags);
    EXPECT_EQ(form().Common.Checked(TCommonBox::CBRegFiletypes), (c.flags & 1) != 0);
  }
}

TEST_F(RegFiletypesTest, CheckBoxSetsOnlyTheFirstBit) {
  form().WindowSettings.RegFiletypes = 0x0D;
  form().Common.SetChecked(TCommonBox::CBRegFiletypes, false);
  // The click copies the box into bit 0 alone: 0x0D becomes 0x0C, and checking again restores 0x0D
  // with the type bits untouched.
  CBRegFiletypesClick(form());
  EXPECT_EQ(form().WindowSettings.RegFiletypes, 0x0Cu);
  form().Common.SetChecked(TCommonBox::CBRegFiletypes, true);
  CBRegFiletypesClick(form());
  EXPECT_EQ(form().WindowSettings.RegFiletypes, 0x0Du);
}

}  // namespace
}  // namespace tw
