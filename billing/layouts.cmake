# layouts: target_sources(kavrano_billing PRIVATE ...)
