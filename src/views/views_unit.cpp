// placeholder so the library has a unit until its first class lands
