// The support files of the hosts' HTML views, written from the library's resources into the
// folder of the host's program: the style sheet "kivsystem.css" and, in the folder "images"
// beside it, the navigation-bar images it refers to. A file that exists already is never
// replaced; a resource that cannot be found is skipped. Both always return 1.
#pragma once

int NCreateStyleSheet();
int NCreateNavBarImages();
