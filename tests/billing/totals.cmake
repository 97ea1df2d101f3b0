# totals tests: kavrano_test(billing_... SOURCES ... LIBS ...)
