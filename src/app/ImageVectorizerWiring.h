// The image vectorizer joined to the program: File > "Image Vectorizer"
// opens its window as tool 34 of the tool palette.
#pragma once

void WireImageVectorizer();
