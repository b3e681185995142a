/*
 * Exercises the view list purely in memory, with no server involved. The tests fill a list through
 * AddViews and index the returned ids by position, since they come back in the order of the
 * labels. Loaded then turns a new view into one that seems to come from a server, because setters
 * and deletion treat the two kinds differently. Walks rely on a cursor kept inside the list, so
 * FirstViewId has to be called before NextViewId.
 */
#include "objectmodel/definitions/kvfview.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace kvfview_test {

// A list of views added locally, with the given labels.
std::vector<uint32_t> AddViews(CKivVuiList& list, const std::vector<const char*>& labels)
{
    std::vector<uint32_t> ids;
    for (const char* label : labels) {
        uint32_t id = 0;
        // The last two arguments choose whether the view is to be saved and whether its label must
        // be unique. With the unique check off, the same label may be passed twice, as Lookups
        // does with "Main".
        EXPECT_EQ(list.AddView(label, 0, &id, true, false), 0);
        ids.push_back(id);
    }
    return ids;
}

// Makes the view look as if it had been read from the server.
CKivVui& Loaded(CKivVuiList& list, uint32_t id)
{
    // The id must already be in the list, because the result is dereferenced directly.
    CKivVui& view = *list.FindView(id);
    view.m_state = CKivVui::kInStep;
    view.m_onServer = 1;
    return view;
}

// Collects the ids in list order; id 0 ends the walk. It restarts the list's cursor, so it must
// not be called in the middle of another walk.
std::vector<uint32_t> Walk(CKivVuiList& list)
{
    std::vector<uint32_t> ids;
    for (uint32_t id = list.FirstViewId(); id != 0; id = list.NextViewId())
        ids.push_back(id);
    return ids;
}

TEST(VuiList, NewIdsLieAboveEveryViewAndLeaveTheProcessGeneratorAlone)
{
    CKivVuiList list;
    // On an empty list each draw has to fall within 1001 to 11000, both ends included.
    for (int i = 0; i < 50; ++i) {
        const uint32_t id = list.NewViewId();
        ASSERT_GE(id, 1001u);
        ASSERT_LE(id, 11000u);
    }

    const std::vector<uint32_t> ids = AddViews(list, {"Main"});
    // Loading matters here: a new view would vanish at once on deletion, while this one stays
    // among the deleted views and keeps 5000 in use. From here on the view answers to 5000 and no
    // longer to ids[0].
    Loaded(list, ids[0]).m_id = 5000;
    ASSERT_TRUE(list.DeleteView(5000));
    ASSERT_EQ(list.GetDeletedViewCount(), 1);
    EXPECT_GE(list.NewViewId(), 5001u) << "removed views count too";

    // The same seed is set twice, and only the second time does NewViewId run before rand. Had it
    // drawn from or reseeded the process generator, the second rand would give a different number.
    srand(77);
    const int expected = rand();
    srand(77);
    list.NewViewId();
    EXPECT_EQ(rand(), expected);
}

TEST(VuiList, UniqueLabelsAreCheckedOnEveryViewWithoutRegardToCase)
{
    CKivVuiList list;
    AddViews(list, {"Alpha", "Beta", "Gamma", "Delta"});
    uint32_t id = 0;
    // "BETA" clashes with the second view and "delta" with the last, so a check that looked only
    // at the first view would miss both. Code 2 means refused, and the count stays at four.
    EXPECT_EQ(list.AddView("BETA", 0, &id, true, true), 2);
    EXPECT_EQ(list.AddView("delta", 0, &id, true, true), 2);
    EXPECT_EQ(list.GetViewCount(), 4);
    EXPECT_EQ(list.AddView("Epsilon", 0, &id, false, true), 0);
    EXPECT_EQ(list.AddView("alpha", 0, &id, true, false), 0) << "without unique a taken label is allowed";

    // The id now belongs to the second view spelled "alpha", so reading back "alpha" and not
    // "Alpha" shows that the new view was reached.
    const CKivVui* view = list.FindView(id);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->m_state, CKivVui::kNew);
    CGNString label;
    EXPECT_TRUE(list.GetLabel(id, label));
    EXPECT_STREQ(label, "alpha");
}

TEST(VuiList, DeletingDuringAWalkVisitsEveryRemainingView)
{
    CKivVuiList list;
    const std::vector<uint32_t> ids = AddViews(list, {"a", "b", "c", "d", "e"});
    // Only b is loaded; the other four are new and leave no trace when deleted.
    Loaded(list, ids[1]);

    EXPECT_EQ(list.FirstViewId(), ids[0]);
    EXPECT_EQ(list.NextViewId(), ids[1]);
    // Removing a moves every later view down one place. The cursor has to follow, or the next step
    // would skip c.
    ASSERT_TRUE(list.DeleteView(ids[0]));  // before the cursor
    EXPECT_EQ(list.NextViewId(), ids[2]);
    // Now d slides into the place of the view the cursor stands on, and the next step must return
    // d, not e.
    ASSERT_TRUE(list.DeleteView(ids[2]));  // at the cursor
    EXPECT_EQ(list.NextViewId(), ids[3]);
    ASSERT_TRUE(list.DeleteView(ids[4]));  // after the cursor
    EXPECT_EQ(list.NextViewId(), 0u);

    EXPECT_EQ(list.GetDeletedViewCount(), 0) << "new views are deleted at once";
    // The first call moves b to the deleted views; the second no longer finds it in the list and
    // returns false.
    ASSERT_TRUE(list.DeleteView(ids[1]));
    EXPECT_EQ(list.GetDeletedViewCount(), 1) << "a loaded view waits for the next save";
    EXPECT_FALSE(list.DeleteView(ids[1]));
    EXPECT_EQ(Walk(list), std::vector<uint32_t>{ids[3]});
}

TEST(VuiList, SettersChangeTheStateOnlyWhenTheyChangeSomething)
{
    CKivVuiList list;
    const std::vector<uint32_t> ids = AddViews(list, {"a", "b"});
    CKivVui& loaded = Loaded(list, ids[0]);
    // The name is set directly, because SetName would already move the state to kChanged.
    loaded.m_name = "Main";

    EXPECT_FALSE(list.SetName(ids[0], "Main"));
    EXPECT_EQ(loaded.m_state, CKivVui::kInStep);
    // A view added without further settings has type 1, so this sets nothing new.
    EXPECT_FALSE(list.SetType(ids[0], 1));
    EXPECT_TRUE(list.SetSecondLabel(ids[0], "second"));
    EXPECT_EQ(loaded.m_state, CKivVui::kInStep) << "the second label is not written to the server";

    EXPECT_TRUE(list.SetName(ids[0], "Other"));
    EXPECT_EQ(loaded.m_state, CKivVui::kChanged);

    EXPECT_TRUE(list.SetLocale(ids[1], "fr_FR"));
    EXPECT_TRUE(list.SetType(ids[1], 3));
    EXPECT_TRUE(list.SetLabel(ids[1], "Label"));
    EXPECT_TRUE(list.SetWebAlias(ids[1], "alias"));
    list.SetLocaleFlag(ids[1], true);
    const CKivVui* added = list.FindView(ids[1]);
    // The new state has to outlast edits, since it marks a view that the server does not have yet.
    EXPECT_EQ(added->m_state, CKivVui::kNew) << "a new view stays new";
    EXPECT_STREQ(added->m_label, "Label");
    // The label is held twice, as a member and as a property, and SetLabel has to keep both equal.
    EXPECT_STREQ(KivVuiPropText(added->m_props.get(), KIV_PROPERTY_LABEL), "Label");
    CGNString alias;
    EXPECT_TRUE(list.GetWebAlias(ids[1], alias));
    EXPECT_STREQ(alias, "alias");
    EXPECT_EQ(list.GetLocaleFlag(ids[1]), 1);
    int32_t type = 0;
    EXPECT_TRUE(list.GetType(ids[1], &type));
    EXPECT_EQ(type, 3);

    EXPECT_FALSE(list.SetLabel(ids[1], nullptr));
    EXPECT_FALSE(list.SetLabel(999, "x"));
    EXPECT_FALSE(list.GetName(999, alias));
}

TEST(VuiList, ChangingTheCurrentViewMarksEveryViewAndOneDefault)
{
    CKivVuiList list;
    const std::vector<uint32_t> ids = AddViews(list, {"a", "b", "c"});
    for (uint32_t id : ids)
        Loaded(list, id);

    // Making c current after a has to take the mark away from a again. It also marks b as changed,
    // though b was never current.
    ASSERT_TRUE(list.SetCurrentView(ids[0], true));
    ASSERT_TRUE(list.SetCurrentView(ids[2], true));
    for (uint32_t id : ids) {
        EXPECT_EQ(list.FindView(id)->m_state, CKivVui::kChanged);
        EXPECT_EQ(KivVuiPropNumber(list.GetViewProps(id), KIV_PROPERTY_DEFAULT_VIEW), id == ids[2] ? 1u : 0u);
    }
    EXPECT_EQ(list.GetCurrentViewId(), static_cast<int32_t>(ids[2]));

    // Puts a back in step, so that any marking done by the next call would show.
    Loaded(list, ids[0]);
    EXPECT_TRUE(list.SetCurrentView(ids[2], false));
    EXPECT_EQ(list.FindView(ids[0])->m_state, CKivVui::kInStep) << "the current id again changes nothing";
    EXPECT_FALSE(list.SetCurrentView(4, false));
}

TEST(VuiList, Lookups)
{
    // On an empty list the lookups by label or name give -1, but the one by label, locale and type
    // gives 0, so callers cannot test both the same way.
    CKivVuiList empty;
    EXPECT_EQ(empty.FindViewIdByLabel("x"), -1);
    EXPECT_EQ(empty.FindViewIdByName("x"), -1);
    EXPECT_EQ(empty.FindViewIdByLabelLocaleType("x", "en", 1), 0);

    CKivVuiList list;
    const std::vector<uint32_t> ids = AddViews(list, {"Main", "Main", "Web"});
    list.SetLocale(ids[0], "en");
    list.SetLocale(ids[1], "fr");
    list.SetSecondLabel(ids[1], "Principal");
    list.SetSecondLocale(ids[1], "fr");
    list.SetType(ids[2], 2);
    list.SetName(ids[2], "web-view");
    list.SetWebAlias(ids[2], "WebAlias");
    list.SetCurrentView(ids[0], false);

    struct Case {
        const char* name;
        int32_t got;
        int32_t expected;
    };
    const int32_t main = static_cast<int32_t>(ids[0]);
    const int32_t second = static_cast<int32_t>(ids[1]);
    const int32_t web = static_cast<int32_t>(ids[2]);
    // With "fr", FindViewId still returns the first "Main", whose locale is "en", whereas
    // FindViewIdByLabelLocaleType picks the second. A null locale gives -1, a search without a
    // match 0.
    const Case cases[] = {
        {"empty label gives the current view", list.FindViewIdByLabel(""), main},
        {"first view of the label", list.FindViewIdByLabel("Main"), main},
        {"second label", list.FindViewId("Principal", "fr", false), second},
        {"second label, other locale", list.FindViewId("Principal", "de", false), 0},
        {"second label by the view's locale", list.FindViewId("Principal", "fr", true), second},
        {"label with a second locale", list.FindViewId("Main", "fr", false), main},
        {"unknown label", list.FindViewIdByLabel("None"), 0},
        {"label and type", list.FindViewIdByLabelAndType("Web", 2), web},
        {"label and other type", list.FindViewIdByLabelAndType("Web", 1), 0},
        {"label, locale and type", list.FindViewIdByLabelLocaleType("Main", "fr", 1), second},
        {"no locale", list.FindViewIdByLabelLocaleType("Main", nullptr, 1), -1},
        {"name", list.FindViewIdByName("web-view"), web},
        {"web alias exactly", list.FindViewIdByWebAlias("webalias", false), 0},
        {"web alias without case", list.FindViewIdByWebAlias("webalias", true), web},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.expected) << c.name;

    // The state alone is enough for DeleteView to keep the view among the deleted ones, which is
    // where IsDeletedViewName looks.
    list.FindView(ids[2])->m_state = CKivVui::kInStep;
    list.DeleteView(ids[2]);
    EXPECT_TRUE(list.IsDeletedViewName("web-view", false));
    EXPECT_FALSE(list.IsDeletedViewName("Web", true)) << "the label member, not property 20";
    EXPECT_TRUE(list.IsDeletedViewName("", true));
}

TEST(VuiList, ViewForTypeAndLocale)
{
    CKivVuiList list;
    const std::vector<uint32_t> ids = AddViews(list, {"Main", "Main", "Main", "Other"});
    // Fixed ids make the expected results readable; ids[1] and ids[2] no longer find these views.
    list.FindView(ids[1])->m_id = 1280;
    list.FindView(ids[2])->m_id = 1290;
    list.SetType(1280, 2);
    list.SetType(1290, 2);
    list.SetLocale(1290, "de");
    // This view also has type 2 and no locale, so it competes with 1280 in the search for "it",
    // which must still return 1280.
    list.SetType(ids[3], 2);
    list.SetCurrentView(ids[0], false);

    uint32_t found = 7;
    EXPECT_TRUE(list.FindViewForTypeAndLocale(1, nullptr, &found));
    EXPECT_EQ(found, ids[0]) << "the current view when type and locale fit";
    EXPECT_TRUE(list.FindViewForTypeAndLocale(2, "de", &found));
    EXPECT_EQ(found, 1290u);
    EXPECT_TRUE(list.FindViewForTypeAndLocale(2, "it", &found));
    EXPECT_EQ(found, 1280u) << "a candidate without locale before any other";
    // A failed search writes 0 and does not leave the 1280 of the call before.
    EXPECT_FALSE(list.FindViewForTypeAndLocale(5, "it", &found));
    EXPECT_EQ(found, 0u);
}

TEST(VuiList, LocaleFlags)
{
    CKivVuiList list;
    const std::vector<uint32_t> ids = AddViews(list, {"a", "b", "c"});
    for (uint32_t id : ids) {
        list.SetLocale(id, "en");
        list.SetLocaleFlag(id, true);
        // Loaded comes last, because setters on a loaded view would make it kChanged and the state
        // check below would prove nothing.
        Loaded(list, id);
    }
    EXPECT_TRUE(list.IsLocaleFlagSetElsewhere(ids[0], CGNString("en")));
    EXPECT_FALSE(list.IsLocaleFlagSetElsewhere(ids[0], CGNString("fr")));
    // All three views share "en"; the one passed in is spared, which leaves two to clear.
    EXPECT_EQ(list.ClearLocaleFlagOfLocale(ids[0], CGNString("en")), 2);
    for (uint32_t id : {ids[1], ids[2]}) {
        EXPECT_EQ(list.GetLocaleFlag(id), 0);
        EXPECT_EQ(list.FindView(id)->m_localeFlag, 0);
        EXPECT_EQ(list.FindView(id)->m_state, CKivVui::kChanged);
    }
    EXPECT_EQ(list.GetLocaleFlag(ids[0]), 1);
    EXPECT_FALSE(list.IsLocaleFlagSetElsewhere(ids[0], CGNString("en")));
}

TEST(VuiList, EqualNoCaseAsciiFoldsOnlyAsciiLetters)
{
    EXPECT_TRUE(EqualNoCaseAscii("abc", "ABC"));
    EXPECT_TRUE(EqualNoCaseAscii(nullptr, ""));
    EXPECT_FALSE(EqualNoCaseAscii("abc", "ABCD"));
    // These bytes, like '[' and '{' below, differ only by 0x20, just as 'A' and 'a' do. Folding
    // that bit without a range check would wrongly make them equal.
    EXPECT_FALSE(EqualNoCaseAscii("\xC3\xA9", "\xC3\x89")) << "e-acute is not folded";
    EXPECT_FALSE(EqualNoCaseAscii("a[", "A{"));
}

TEST(VuiList, CopiesCarryEveryView)
{
    CKivVuiList list;
    const std::vector<uint32_t> ids = AddViews(list, {"Main", "Local", "Gone"});
    list.SetName(ids[0], "main-view");
    list.SetLocale(ids[0], "de");
    list.SetType(ids[0], 4);
    list.SetLabel(ids[0], "Haupt");
    list.SetSecondLabel(ids[0], "Main");
    list.FindView(ids[1])->m_saveFlag = 0;
    Loaded(list, ids[2]);
    list.DeleteView(ids[2]);
    list.SetCurrentView(ids[0], false);
    // Done after the setters, so that the copies can be checked for kInStep.
    Loaded(list, ids[0]);

    CKivVuiList copy(list);
    CKivVuiList assigned;
    // Assignment has to drop this view, or the count below would be three.
    AddViews(assigned, {"old"});
    assigned = list;
    const CKivVuiList& self = assigned;
    // Assigning a list to itself must keep its views; clearing the target before copying would
    // empty it.
    assigned = self;
    for (CKivVuiList* target : {&copy, &assigned}) {
        ASSERT_EQ(target->GetViewCount(), 2);
        const CKivVui* view = target->FindView(ids[0]);
        ASSERT_NE(view, nullptr);
        EXPECT_STREQ(view->m_name, "main-view");
        EXPECT_STREQ(view->m_locale, "de");
        EXPECT_EQ(view->m_type, 4);
        EXPECT_STREQ(view->m_label, "Haupt");
        EXPECT_STREQ(view->m_secondLabel, "Main");
        EXPECT_EQ(view->m_state, CKivVui::kInStep);
        EXPECT_EQ(view->m_onServer, 1);
        EXPECT_EQ(target->FindView(ids[1])->m_saveFlag, 0) << "a local view stays local";
        EXPECT_EQ(target->GetCurrentViewId(), static_cast<int32_t>(ids[0]));
        EXPECT_EQ(target->GetDeletedViewCount(), 1);
    }

    copy.SetLabel(ids[0], "Changed");
    CGNString label;
    list.GetLabel(ids[0], label);
    EXPECT_STREQ(label, "Haupt") << "the copy's views and properties are its own";
}

}  // namespace kvfview_test
