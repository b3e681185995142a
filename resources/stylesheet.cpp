// The style sheet of the hosts' HTML views: the application list field and the vertical and
// horizontal navigation bars. The horizontal bar takes its backgrounds from the images that lie in
// the folder "images" beside the sheet.
#include "resources/restables.h"

namespace vorlixres {

// A const at namespace scope has internal linkage by default, so extern is what lets other source
// files link to the array. The raw string ends only at a closing parenthesis followed by css and a
// quote; the parentheses of url(...) therefore need no escaping, and the CSS comments inside are
// part of the string. Rules of equal weight are settled by their order: an element that carries
// both VNavItem and VNavOpen gets its left padding of 14px from the later rule, not 16px, so
// moving rules can change the layout.
extern const char kStyleSheet[] = R"css(/* Styles of the HTML views of the client tools. */

/* The application list field. */
.HomeListAppTable { width: 100%; border-collapse: collapse; font-family: Arial, sans-serif; font-size: 8pt; }
.HomeListAppFirstStyle { padding: 4px 6px; font-weight: bold; color: #0069A5; background-color: #DEE3DE; }
.HomeListAppStyle { padding: 2px 6px; color: #000000; background-color: #FFFFFF; }
.HomeListEPTStyle { padding: 2px 18px; color: #333333; background-color: #FFFFFF; }

/* The vertical navigation bar. */
.VNavTable { border-collapse: collapse; background-color: #F4F6F8; }
.VNavItem { padding: 2px 4px 2px 16px; font-family: Arial, sans-serif; font-size: 8pt; color: #003366; }
.VNavItemSelected { padding: 2px 4px 2px 16px; font-weight: bold; color: #FFFFFF; background-color: #0069A5; }
.VNavOpen { padding-left: 14px; background: url(images/vnav_open1.gif) no-repeat left center; }
.VNavOpenSelected { padding-left: 14px; background: url(images/vnav_open2.gif) no-repeat left center; }
.VNavClosed { padding-left: 14px; background: url(images/vnav_close1.gif) no-repeat left center; }
.VNavClosedSelected { padding-left: 14px; background: url(images/vnav_close2.gif) no-repeat left center; }
.VNavArrowDown { padding-left: 14px; background: url(images/arrow_down.gif) no-repeat left center; }
.VNavArrowRight { padding-left: 14px; background: url(images/arrow_right.gif) no-repeat left center; }

/* The horizontal navigation bar and its tabs. */
.HNavBar { height: 24px; background: url(images/hnav_bg.gif) repeat-x; }
.HNavTabLeft { width: 6px; background: url(images/hnav_lt.gif) no-repeat; }
.HNavTabLeftDisabled { width: 6px; background: url(images/hnav_lt_dis.gif) no-repeat; }
.HNavTabLeftSelected { width: 6px; background: url(images/hnav_lt_sel.gif) no-repeat; }
.HNavTab { padding: 0 8px; font-family: Arial, sans-serif; font-size: 8pt; color: #003366;
    background: url(images/hnav_mid.gif) repeat-x; }
.HNavTabDisabled { padding: 0 8px; color: #AAAAAA; background: url(images/hnav_mid.gif) repeat-x; }
.HNavTabSelected { padding: 0 8px; font-weight: bold; color: #FFFFFF; background: url(images/hnav_mid_sel.gif) repeat-x; }
.HNavTabRight { width: 6px; background: url(images/hnav_rt.gif) no-repeat; }
.HNavTabRightDisabled { width: 6px; background: url(images/hnav_rt_dis.gif) no-repeat; }
.HNavTabRightSelected { width: 6px; background: url(images/hnav_rt_sel.gif) no-repeat; }
)css";

// Taken from the array, so it grows with the text and counts the terminating zero byte: the value
// is one more than strlen(kStyleSheet). Were the sheet declared as a pointer, sizeof would give
// the pointer's size instead.
extern const uint32_t kStyleSheetSize = sizeof kStyleSheet;

}  // namespace vorlixres
