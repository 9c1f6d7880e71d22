package org.dotweave.test;

// A host activity built without the rating call.
public class NoRateHost {
    public static void openRate(int unused) {}
}
