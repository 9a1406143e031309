<?xml version="1.0" encoding="UTF-8"?>
<!-- Intelligent Mail container tags, one letter page each: the pallet, its
     destination and content, the container barcode as Code 128 font text
     with its readable form, the entry office, then the detail lines. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
                xmlns:fo="http://www.w3.org/1999/XSL/Format">
  <xsl:output method="xml" encoding="UTF-8" indent="yes"/>

  <xsl:template match="/im-container-tags">
    <fo:root>
      <fo:layout-master-set>
        <fo:simple-page-master master-name="tag" page-width="8.5in" page-height="11in">
          <fo:region-body margin="0.5in"/>
        </fo:simple-page-master>
      </fo:layout-master-set>
      <fo:page-sequence master-reference="tag">
        <xsl:apply-templates select="im-container-tag"/>
      </fo:page-sequence>
    </fo:root>
  </xsl:template>

  <xsl:template match="im-container-tag">
    <fo:flow flow-name="xsl-region-body">
      <fo:block-container left="0in" top="0.2in" width="7.5in" height="0.8in">
        <fo:block font-family="Arial" font-size="28pt" text-align="left"><xsl:value-of select="mailer-area[1]"/></fo:block>
      </fo:block-container>
      <fo:block-container left="0in" top="1.2in" width="7.5in" height="2in">
        <fo:block font-family="Arial" font-size="28pt" text-align="left"><xsl:value-of select="concat(destination, '  ', zip3or5)"/></fo:block>
        <fo:block font-family="Arial" font-size="20pt" text-align="left" space-before="0.1in"><xsl:value-of select="cin-description"/></fo:block>
      </fo:block-container>
      <fo:block-container left="0in" top="3.2in" width="7.5in" height="1.6in">
        <xsl:if test="normalize-space(container-bc-128b) != ''">
          <fo:block font-family="IDAutomationC128L" font-size="28pt" text-align="center"><xsl:value-of select="container-bc-128b"/></fo:block>
        </xsl:if>
        <fo:block font-family="Arial" font-size="12pt" text-align="center" space-before="0.1in"><xsl:value-of select="container-bc-readable"/></fo:block>
      </fo:block-container>
      <fo:block-container left="0in" top="5in" width="7.5in" height="0.8in">
        <fo:block font-family="Arial" font-size="14pt" text-align="left"><xsl:value-of select="mailer-city-state"/></fo:block>
        <xsl:if test="omailer-city-state">
          <fo:block font-family="Arial" font-size="14pt" text-align="left"><xsl:value-of select="omailer-city-state"/></fo:block>
        </xsl:if>
      </fo:block-container>
      <xsl:if test="mailer-area[2]">
        <fo:block-container left="0in" top="6in" width="7.5in" height="4in">
          <xsl:for-each select="mailer-area[position() &gt; 1]">
            <fo:block font-family="Arial" font-size="10pt" text-align="left"><xsl:value-of select="."/></fo:block>
          </xsl:for-each>
        </fo:block-container>
      </xsl:if>
    </fo:flow>
  </xsl:template>
</xsl:stylesheet>
