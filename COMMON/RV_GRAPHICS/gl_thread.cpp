/*
 * Counts nested drawing scopes per thread; the thread is drawing while its count is above 0.
 */
#include "gl_thread.h"

namespace {

thread_local int t_iDrawingDepth = 0;

}  // namespace

CGLDrawingScope::CGLDrawingScope() { t_iDrawingDepth++; }

CGLDrawingScope::~CGLDrawingScope() { t_iDrawingDepth--; }

int GLIsDrawingThread() { return t_iDrawingDepth > 0; }
