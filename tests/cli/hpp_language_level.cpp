// Included with -std=c++14 by a test that expects one clear error.
#include <zunch.hpp>
