"""The tool that judges the page in its tests, from npm
(tests/web/audit/package.json, installed by bash scripts/web build
--tests): axe-core, which the page test runs in the browser. Lighthouse,
which bench/web_audit.py scores the page with, is the bench's own
(bench/audit)."""

import os

TOOLS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "audit", "node_modules")
AXE = os.path.join(TOOLS, "axe-core", "axe.min.js")

# axe-core's rules of WCAG 2.2 AA and its best practices.
AXE_RULES = ["wcag2a", "wcag2aa", "wcag21a", "wcag21aa", "wcag22aa", "best-practice"]


def axe_violations(driver):
    """axe-core's violations on the page as it is now: (rule, targets) each."""
    with open(AXE, encoding="utf-8") as f:
        driver.execute_script(f.read())
    found = driver.execute_async_script(
        "const done = arguments[1];"
        "axe.run(document, {runOnly: {type: 'tag', values: arguments[0]}})"
        ".then((result) => done(result.violations.map((v) =>"
        " [v.id, v.nodes.map((n) => n.target.join(' '))])), (error) => done([['error', [String(error)]]]))",
        AXE_RULES)
    return [tuple(violation) for violation in found]
